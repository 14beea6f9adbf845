// The macro library panel: the fourth sub-tab of the button assignment view's function panel.
// Until the library's page lands the sub-tab says so instead of showing an empty list.
import { t } from "../lib/i18n";

export function MacroLibraryPanel() {
  return <p class="macro-library-pending">{t("recordMacro")}</p>;
}

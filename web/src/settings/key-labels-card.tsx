// The "Key labels" row of the others tab: automatic (the desktop's layout, else the browser's
// keyboard map, else US) or one layout that names the keys whatever the computer has.
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import type { SettingsState } from "../lib/rpc-types-settings";
import "./key-labels.css";

export function KeyLabelsCard({ settings }: { settings: SettingsState | null }) {
  const choice = settings?.keyLabels ?? "auto";
  return (
    <div class="setting-card">
      <div class="setting-card-text">
        <h3 id="key-labels-title">{t("keyLabelsSetting")}</h3>
        <p id="key-labels-tip">{t("keyLabelsTip")}</p>
      </div>
      <select
        class="key-labels-select"
        aria-labelledby="key-labels-title"
        aria-describedby="key-labels-tip"
        value={choice}
        disabled={!settings}
        onChange={(event) => {
          const picked = (event.target as HTMLSelectElement).value;
          rpc()
            .call("settings.setKeyLabels", { choice: picked })
            .catch((error: unknown) => console.error("settings: the key labels choice could not be stored", error));
        }}
      >
        <option value="auto">{t("keyLabelsAuto")}</option>
        {(settings?.keyLayouts ?? []).map((name) => (
          <option key={name} value={name}>
            {t(`keyLabelsLayout_${name}`)}
          </option>
        ))}
      </select>
    </div>
  );
}

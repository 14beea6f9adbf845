// What a tab shows until its own view is built: its title, entering like every tab content.
import { useCtx } from "../lib/device-context";
import { t } from "../lib/i18n";
import { useEntrance } from "./entrance";
import { isTabShown, TABS, type TabKey } from "./tabs";

export function TabPlaceholder({ tab }: { tab: TabKey }) {
  const ctx = useCtx();
  const { elementRef } = useEntrance("content", { trigger: isTabShown(ctx?.currentTab, tab) });
  const title = TABS.find((entry) => entry.key === tab)!.titleKey;
  return (
    <div ref={elementRef} class="tab-placeholder" data-tab-content={tab}>
      <p>{t(title)}</p>
    </div>
  );
}

export const KeySettingView = () => <TabPlaceholder tab="mousekey" />;
export const DpiView = () => <TabPlaceholder tab="mousedpi" />;
export const PerformanceView = () => <TabPlaceholder tab="mouseconfig" />;

// The device page's tabs in their order; the first is shown when the page opens.
export const TABS = [
  { key: "mousekey", titleKey: "keySetting" },
  { key: "mousedpi", titleKey: "dpiSetting" },
  { key: "mouseconfig", titleKey: "performanceSetting" },
  { key: "mousesetting", titleKey: "otherSetting" },
] as const;

export type TabKey = (typeof TABS)[number]["key"];

// `currentTab` starts as "home" until the first click, which shows the first tab.
export function shownTab(currentTab: string | undefined): TabKey {
  return TABS.find((tab) => tab.key === currentTab)?.key ?? "mousekey";
}

export function isTabShown(currentTab: string | undefined, tab: TabKey): boolean {
  return shownTab(currentTab) === tab;
}

// Which view each tab shows. The tabs of later work replace one import line each.
import type { ComponentType } from "preact";
import { OtherSettingsView } from "../settings/other-settings-view";
import { KeySettingView } from "../keys/key-setting-view";
import { DpiView } from "../settings/dpi-view";
import { PerformanceView } from "../settings/performance-view";
import type { TabKey } from "./tabs";

export const tabViews: Record<TabKey, ComponentType> = {
  mousekey: KeySettingView,
  mousedpi: DpiView,
  mouseconfig: PerformanceView,
  mousesetting: OtherSettingsView,
};

// The other-settings view: the factory reset and the low-battery notifications.
import type { SettingsState } from "./view-states";
export type { SettingsState } from "./view-states";

export interface SettingsMethods {
  "settings.state": { params: Record<string, never>; result: SettingsState };
  // Resolves once the whole reset reached the mouse (the success notice is out then);
  // rejects, without a notice, when it could not run.
  "settings.restoreFactorySettings": { params: Record<string, never>; result: null };
  "settings.setBatteryNotices": { params: { on: boolean }; result: null };
  // "auto" or one of `keyLayouts`; every page relabels its keys.
  "settings.setKeyLabels": { params: { choice: string }; result: null };
}

export interface SettingsEvents {
  "settings.changed": Partial<SettingsState>;
}

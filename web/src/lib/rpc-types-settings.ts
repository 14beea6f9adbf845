// The other-settings view: the factory reset and the low-battery notifications.

export interface SettingsState {
  // True while the reset is being written to the mouse.
  resetting: boolean;
  // Whether the desktop is told when the mouse's battery falls to 15 % and to 5 %.
  batteryNotices: boolean;
}

export interface SettingsMethods {
  "settings.state": { params: Record<string, never>; result: SettingsState };
  // Resolves once the whole reset reached the mouse (the success notice is out then);
  // rejects, without a notice, when it could not run.
  "settings.restoreFactorySettings": { params: Record<string, never>; result: null };
  "settings.setBatteryNotices": { params: { on: boolean }; result: null };
}

export interface SettingsEvents {
  "settings.changed": Partial<SettingsState>;
}

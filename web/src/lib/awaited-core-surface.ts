// TEMPORARY: the RPC surface the views expect from the core before its own types land in
// rpc-types*.ts. Deleted at the merge.
import type { DeviceEntry } from "./rpc-types";

export interface LanguageState {
  lang: string;
  texts: Record<string, string>;
}

export interface Notice {
  status: "success" | "error" | "warning" | "info";
  title: string;
  description: string;
  durationMs: number;
  position: string;
  closable: boolean;
}

export interface ConsoleLine {
  level: string;
  args: unknown[];
}

export interface HomeState {
  devices: DeviceEntry[];
  busy: boolean;
}

export interface ChooserRequest {
  devices: DeviceEntry[];
}

export interface DeviceContextState {
  deviceStatus: boolean;
  connectedMouse: boolean;
  deviceName: string;
  deviceId: string;
  connectMode: string;
  battery: number;
  chargeFlag: number;
  mouseStatus: number;
  currentTab: string;
  matchMode: boolean;
  displayName: string;
}

export interface SettingsState {
  dialogOpen: boolean;
}

declare module "./rpc-types" {
  interface RpcMethods {
    "i18n.state": { params: Record<string, never>; result: LanguageState };
    "i18n.changeLanguage": { params: { code: string }; result: null };
    "home.state": { params: Record<string, never>; result: HomeState };
    "home.addDevice": { params: Record<string, never>; result: null };
    "home.openDevice": { params: { address: string }; result: null };
    "chooser.choose": { params: { address: string }; result: null };
    "chooser.cancel": { params: Record<string, never>; result: null };
    "frame.open": { params: { productName: string }; result: DeviceContextState };
    "frame.selectTab": { params: { tab: string }; result: null };
    "settings.state": { params: Record<string, never>; result: SettingsState };
    "settings.restoreFactorySettings": { params: Record<string, never>; result: null };
  }
  interface RpcEvents {
    "i18n.changed": LanguageState;
    "notice": Notice;
    "console": ConsoleLine;
    "home.changed": Partial<HomeState>;
    "chooser.open": ChooserRequest;
    "frame.leave": null;
    "ctx.changed": Partial<DeviceContextState>;
    "settings.changed": Partial<SettingsState>;
  }
}

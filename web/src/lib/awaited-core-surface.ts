// TEMPORARY: the RPC surface the views expect from the core until its own types land in
// rpc-types*.ts. Deleted at the merge.
import type {} from "./rpc-types";

declare module "./rpc-types" {
  export interface HomeState {
    devices: DeviceEntry[];
    busy: boolean;
  }
  export interface ChooserDevice {
    key: string;
    productName: string;
    vendorId: number;
    productId: number;
  }
  export interface FrameState {
    productName: string;
    connecting: boolean;
    displayName: string;
  }
  export type DeviceTab = "mousekey" | "mousedpi" | "mouseconfig" | "mousesetting";
  export interface DeviceContextState {
    deviceStatus: boolean;
    connectedMouse: boolean;
    deviceName: string;
    deviceId: string;
    connectMode: string;
    battery: number;
    chargeFlag: number;
    mouseStatus: number;
    currentTab: DeviceTab | "home";
    matchMode: boolean;
  }
  export interface LanguageState {
    lang: string;
    htmlLang: "zh" | "en";
    texts: Record<string, string>;
  }
  export interface SettingsState {
    resetting: boolean;
  }
  export interface Notice {
    status: "success" | "error" | "warning" | "info";
    title: string;
    description: string;
    duration: number;
    position: string;
    closable: boolean;
  }
  interface RpcMethods {
    "home.state": { params: Record<string, never>; result: HomeState };
    "home.addDevice": { params: Record<string, never>; result: null };
    "chooser.choose": { params: { requestId: number; keys: string[] }; result: null };
    "chooser.cancel": { params: { requestId: number }; result: null };
    "frame.open": { params: { productName: string }; result: { ctx: DeviceContextState; frame: FrameState } };
    "frame.state": { params: Record<string, never>; result: FrameState };
    "ctx.state": { params: Record<string, never>; result: DeviceContextState };
    "ctx.setCurrentTab": { params: { tab: DeviceTab }; result: null };
    "i18n.state": { params: Record<string, never>; result: LanguageState };
    "i18n.changeLanguage": { params: { code: string }; result: null };
    "settings.state": { params: Record<string, never>; result: SettingsState };
    "settings.restoreFactorySettings": { params: Record<string, never>; result: null };
  }
  interface RpcEvents {
    "home.changed": Partial<HomeState>;
    "chooser.open": { requestId: number; devices: ChooserDevice[] };
    "frame.changed": Partial<FrameState>;
    "frame.leave": Record<string, never>;
    "ctx.changed": Partial<DeviceContextState>;
    "i18n.changed": LanguageState;
    "settings.changed": Partial<SettingsState>;
    notice: Notice;
    console: { level: "info" | "error"; text: string };
  }
}

// The RPC surface of the core as the views see it: every method with its params and result,
// every event with its data. Names are the core's "area.operation" names. Each area keeps its
// own file rpc-types-<area>.ts and is listed below (one line each); a test of the core fails
// when a method or event exists on one side only.
import type { ApiEvents, ApiMethods } from "./rpc-types-api";
import type { ChooserEvents, ChooserMethods } from "./rpc-types-chooser";
import type { CtxEvents, CtxMethods } from "./rpc-types-ctx";
import type { DpiEvents, DpiMethods } from "./rpc-types-dpi";
import type { FrameEvents, FrameMethods } from "./rpc-types-frame";
import type { HistoryEvents, HistoryMethods } from "./rpc-types-history";
import type { HomeEvents, HomeMethods } from "./rpc-types-home";
import type { I18nEvents, I18nMethods } from "./rpc-types-i18n";
import type { KeysEvents, KeysMethods } from "./rpc-types-keys";
import type { MacroEvents, MacroMethods } from "./rpc-types-macro";
import type { PerfEvents, PerfMethods } from "./rpc-types-perf";
import type { ProfileEvents, ProfileMethods } from "./rpc-types-profile";
import type { AppsEvents, AppsMethods } from "./rpc-types-apps";
import type { SettingsEvents, SettingsMethods } from "./rpc-types-settings";

export type * from "./rpc-types-api";
export type * from "./rpc-types-chooser";
export type * from "./rpc-types-ctx";
export type * from "./rpc-types-dpi";
export type * from "./rpc-types-frame";
export type * from "./rpc-types-history";
export type * from "./rpc-types-home";
export type * from "./rpc-types-i18n";
export type * from "./rpc-types-keys";
export type * from "./rpc-types-macro";
export type * from "./rpc-types-perf";
export type * from "./rpc-types-profile";
export type * from "./rpc-types-settings";

export interface DeviceEntry {
  vendorId: number;
  productId: number;
  productName: string;
  address: string;
}

export interface HidDeviceInfo {
  vendorId: number;
  productId: number;
  productName: string;
}

// Texts arrive resolved in the page's language.
export interface Notice {
  status: "success" | "error" | "warning" | "info";
  title: string;
  description: string;
  // Milliseconds; 0 stays until closed.
  duration: number;
  position: string;
  closable: boolean;
}

export interface CoreMethods {
  "registry.devices": { params: Record<string, never>; result: DeviceEntry[] };
  "shell.update_tray_language": { params: { lang: string }; result: null };
}

export interface CoreEvents {
  "hid.connect": HidDeviceInfo;
  "hid.disconnect": HidDeviceInfo;
  notice: Notice;
  // The page's diagnostic lines, for the web engine's console.
  console: { level: "info" | "error"; text: string };
}

export interface RpcMethods
  extends
    CoreMethods,
    ApiMethods,
    ChooserMethods,
    CtxMethods,
    FrameMethods,
    HomeMethods,
    I18nMethods,
    SettingsMethods,
    HistoryMethods,
    DpiMethods,
    PerfMethods,
    ProfileMethods,
    AppsMethods,
    KeysMethods,
    MacroMethods {}

export interface RpcEvents
  extends
    CoreEvents,
    ApiEvents,
    ChooserEvents,
    CtxEvents,
    FrameEvents,
    HomeEvents,
    I18nEvents,
    SettingsEvents,
    HistoryEvents,
    DpiEvents,
    PerfEvents,
    ProfileEvents,
    AppsEvents,
    KeysEvents,
    MacroEvents {}

export type MethodName = keyof RpcMethods;
export type EventName = keyof RpcEvents;

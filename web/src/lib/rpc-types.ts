// The RPC surface of the core as the views see it: every method with its params and result,
// every event with its data. Names are the core's "area.operation" names.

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

import type { DpiEvents, DpiMethods, PerfEvents, PerfMethods, ProfileEvents, ProfileMethods } from "./rpc-types-settings";

export interface RpcMethods extends DpiMethods, PerfMethods, ProfileMethods {
  "registry.devices": { params: Record<string, never>; result: DeviceEntry[] };
  "shell.update_tray_language": { params: { lang: string }; result: null };
}

export interface RpcEvents extends DpiEvents, PerfEvents, ProfileEvents {
  "hid.connect": HidDeviceInfo;
  "hid.disconnect": HidDeviceInfo;
}

export type MethodName = keyof RpcMethods;
export type EventName = keyof RpcEvents;

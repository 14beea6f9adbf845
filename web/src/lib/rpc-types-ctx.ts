// The device page's DeviceContext as the core sends it ("frame.open", "ctx.state", partial
// in "ctx.changed"), and its methods.
import type { DeviceContextState } from "./view-states";
export type { DeviceContextState, DpiConfig } from "./view-states";

export type { MouseKey, StoredProfile } from "./record-types";
export type { MouseConfig } from "./view-states";

export type DeviceTab = "mousekey" | "mousedpi" | "mouseconfig" | "mousesetting";

export interface BatteryAndWired {
  battery: number;
  wired: 0 | 1;
  charge: 0 | 1;
  online: number;
}

export interface CtxMethods {
  "ctx.state": { params: Record<string, never>; result: DeviceContextState };
  "ctx.setCurrentTab": { params: { tab: DeviceTab }; result: null };
  "ctx.getBatteryAndWired": { params: Record<string, never>; result: BatteryAndWired };
}

export interface CtxEvents {
  "ctx.changed": Partial<DeviceContextState>;
}

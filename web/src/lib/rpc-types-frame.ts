// The device page's frame: opening the page (which makes its DeviceContext) and leaving it.
import type { FrameState } from "./view-states";
export type { BatteryShown, FrameState } from "./view-states";
import type { DeviceContextState } from "./rpc-types-ctx";

export interface FrameMethods {
  "frame.open": { params: { productName: string }; result: { ctx: DeviceContextState; frame: FrameState } };
  "frame.state": { params: Record<string, never>; result: FrameState };
}

export interface FrameEvents {
  "frame.changed": Partial<FrameState>;
  // A device was removed (and `matchMode` is off): go back to the home screen.
  // `device`: the side panel's name of the device that went, for the home screen to say.
  "frame.leave": { device: string };
}

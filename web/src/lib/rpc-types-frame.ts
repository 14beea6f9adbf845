// The device page's frame: opening the page (which makes its DeviceContext) and leaving it.
import type { DeviceContextState } from "./rpc-types-ctx";

// A battery as the pages show it; null while the mouse has not reported its level.
export interface BatteryShown {
  level: number;
  charging: boolean;
  // A picture under svgs/: "battery_100", "battery_75", "battery_50", "battery_25", "battery_5", "battery_charge".
  picture: string;
}

export interface FrameState {
  // The page's `productName` parameter, decoded.
  productName: string;
  // The connecting guard: true while the first connect attempt runs.
  connecting: boolean;
  // The side panel's name of the device.
  displayName: string;
  // The header's battery badge, from the mouse's own reports.
  battery: BatteryShown | null;
}

export interface FrameMethods {
  "frame.open": { params: { productName: string }; result: { ctx: DeviceContextState; frame: FrameState } };
  "frame.state": { params: Record<string, never>; result: FrameState };
}

export interface FrameEvents {
  "frame.changed": Partial<FrameState>;
  // A device was removed (and `matchMode` is off): go back to the home screen.
  "frame.leave": Record<string, never>;
}

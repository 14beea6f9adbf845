// The home screen: the granted mice and the add-device request.
import type { BatteryShown, DeviceEntry } from "./rpc-types";

export interface HomeDevice extends DeviceEntry {
  // The mouse's battery as its card shows it; null while unknown.
  battery: BatteryShown | null;
  // The device node this user may not open (the card says how to allow it); null otherwise.
  accessDenied: string | null;
}

export interface HomeState {
  // In the registry's order; a card is identified by `address`.
  devices: HomeDevice[];
  busy: boolean;
}

export interface HomeMethods {
  "home.state": { params: Record<string, never>; result: HomeState };
  // Call it from the click on the add-device button: the chooser opens ("chooser.open").
  "home.addDevice": { params: Record<string, never>; result: null };
}

export interface HomeEvents {
  "home.changed": Partial<HomeState>;
}

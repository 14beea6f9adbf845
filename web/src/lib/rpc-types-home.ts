// The home screen: the granted mice and the add-device request.
import type { DeviceEntry } from "./rpc-types";

export interface HomeState {
  // In the registry's order; a card is identified by `address`.
  devices: DeviceEntry[];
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

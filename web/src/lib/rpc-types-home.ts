// The home screen: the granted mice and the add-device request.
import type { HomeState } from "./view-states";
export type { HomeDevice, HomeState } from "./view-states";

export interface HomeMethods {
  "home.state": { params: Record<string, never>; result: HomeState };
  // Call it from the click on the add-device button: the chooser opens ("chooser.open").
  "home.addDevice": { params: Record<string, never>; result: null };
}

export interface HomeEvents {
  "home.changed": Partial<HomeState>;
}

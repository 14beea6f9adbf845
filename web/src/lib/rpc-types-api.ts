// The connected device object's operations, as `window.API` offers them to code outside the
// views. Each works on the device page's current device object.
import type { Macro, MouseKey } from "./record-types";
import type { MouseConfig } from "./view-states";
export type { Macro, MacroAction } from "./record-types";

export interface ModelDefaults {
  keysLayout: unknown[];
  keys: MouseKey[];
  config: MouseConfig;
  dpi: unknown[];
  dpiConfig: Record<string, unknown>;
}

type NoParams = Record<string, never>;

export interface ApiMethods {
  "api.getConnectMode": { params: NoParams; result: string };
  "api.getVersionInfo": { params: NoParams; result: { version: string } };
  "api.getBatteryInfo": { params: NoParams; result: { battery_value: number; charge_flag: number } | null };
  "api.getMouseKeys": { params: NoParams; result: MouseKey[] | null };
  "api.setMouseKeys": { params: { keys: MouseKey[] }; result: null };
  "api.resetAllMouseKeys": { params: NoParams; result: null };
  "api.setLightMode": { params: { mode: number }; result: null };
  "api.getMouseConfigInfo": { params: NoParams; result: MouseConfig | null };
  "api.setMouseConfigData": { params: { config: MouseConfig }; result: null };
  "api.loadDefaultConfig": { params: NoParams; result: ModelDefaults | null };
  "api.setMacro": { params: { macros: Macro[]; slot?: number }; result: null };
  "api.getMacroData": { params: NoParams; result: { data: number[]; missing: { address: number; length: number }[] } };
  "api.setMacroData": { params: { bytes: number[] }; result: null };
  "api.resetMacroData": { params: NoParams; result: null };
}

export interface ApiEvents {}

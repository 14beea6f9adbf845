// The device page's globals for code outside the views: `window.API`, the connected device
// object's operations, and `window.getBatteryAndWired`. The device object stays in the core;
// each call reaches the page's current one over the page's connection.
import { rpc } from "./rpc-client";
import type { ApiMethods, BatteryAndWired, Macro, MouseConfig, MouseKey } from "./rpc-types";

type Result<M extends keyof ApiMethods> = Promise<ApiMethods[M]["result"]>;

export interface DeviceApi {
  getConnectMode(): Result<"api.getConnectMode">;
  getVersionInfo(): Result<"api.getVersionInfo">;
  getBatteryInfo(): Result<"api.getBatteryInfo">;
  getMouseKeys(): Result<"api.getMouseKeys">;
  setMouseKeys(keys: MouseKey[]): Result<"api.setMouseKeys">;
  resetAllMouseKeys(): Result<"api.resetAllMouseKeys">;
  setLightMode(mode: number): Result<"api.setLightMode">;
  getMouseConfigInfo(): Result<"api.getMouseConfigInfo">;
  setMouseConfigData(config: MouseConfig): Result<"api.setMouseConfigData">;
  loadDefaultConfig(): Result<"api.loadDefaultConfig">;
  setMacro(macros: Macro[], slot?: number): Result<"api.setMacro">;
  getMacroData(): Result<"api.getMacroData">;
  setMacroData(bytes: number[]): Result<"api.setMacroData">;
  resetMacroData(): Result<"api.resetMacroData">;
}

declare global {
  interface Window {
    API?: DeviceApi;
    getBatteryAndWired?: () => Promise<BatteryAndWired>;
  }
}

function makeDeviceApi(): DeviceApi {
  const client = rpc();
  return {
    getConnectMode: () => client.call("api.getConnectMode", {}),
    getVersionInfo: () => client.call("api.getVersionInfo", {}),
    getBatteryInfo: () => client.call("api.getBatteryInfo", {}),
    getMouseKeys: () => client.call("api.getMouseKeys", {}),
    setMouseKeys: (keys) => client.call("api.setMouseKeys", { keys }),
    resetAllMouseKeys: () => client.call("api.resetAllMouseKeys", {}),
    setLightMode: (mode) => client.call("api.setLightMode", { mode }),
    getMouseConfigInfo: () => client.call("api.getMouseConfigInfo", {}),
    setMouseConfigData: (config) => client.call("api.setMouseConfigData", { config }),
    loadDefaultConfig: () => client.call("api.loadDefaultConfig", {}),
    setMacro: (macros, slot) => client.call("api.setMacro", slot === undefined ? { macros } : { macros, slot }),
    getMacroData: () => client.call("api.getMacroData", {}),
    setMacroData: (bytes) => client.call("api.setMacroData", { bytes }),
    resetMacroData: () => client.call("api.resetMacroData", {}),
  };
}

// The device page calls this once when it starts.
export function installDeviceApi(): void {
  window.API = makeDeviceApi();
  window.getBatteryAndWired = () => rpc().call("ctx.getBatteryAndWired", {});
}

// The device page's DeviceContext as the core sends it ("frame.open", "ctx.state", partial
// in "ctx.changed"), and its methods.

export interface MouseKey {
  index: number;
  keyValue: string;
  keyName: string;
  lang: string;
  type: number;
  code1: number;
  code2: number;
  code3: number;
}

export type MouseConfig = Record<string, number>;

export interface DpiConfig {
  min: number;
  max: number;
  defaultCount: number;
  defaultSelected: number;
  sliderMarks: number[];
}

export type DeviceTab = "mousekey" | "mousedpi" | "mouseconfig" | "mousesetting";

export interface DeviceContextState {
  deviceStatus: boolean;
  // Whether a device object exists (the object itself stays in the core).
  connectedMouse: boolean;
  deviceName: string;
  deviceId: string;
  deviceVersion: string;
  dongleVersion: string;
  // "有线连接" (cable), "2.4G连接" (receiver), or "USB" before it is read.
  connectMode: string;
  battery: number;
  chargeFlag: number;
  mouseStatus: number;
  mouseDpi: number;
  mouseReportRate: number;
  mouseKeys: MouseKey[];
  mouseConfigInfo: MouseConfig | null;
  dpiSyncData: boolean;
  mouseLayout: unknown[];
  mouseDPIGroups: unknown[];
  mouseDPIInfo: DpiConfig;
  hasMacroType4: boolean;
  // "home" until the first tab is chosen.
  currentTab: DeviceTab | "home";
  selKeyIndex: number;
  profileIndex: number;
  matchMode: boolean;
  macroProfiles: unknown;
  profile: unknown[];
  macro: unknown[];
}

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

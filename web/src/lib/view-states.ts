// Written from the state descriptions of the view models (src/views/) by
// scripts/write-view-states; a test fails when this file differs. Do not edit it by hand.
import type { Macro, MouseKey, StoredProfile, PaletteId } from "./record-types";

export interface MouseConfig {
  // lighting mode (read, never written)
  light_mode?: number;
  // report rate
  report_rate?: number;
  // selected DPI stage
  dpi_index?: number;
  // DPI stage flag (read, never written)
  dpi_flag?: number;
  // number of DPI stages
  dpi_count?: number;
  // DPI stage 1
  dpi1_value?: number;
  // DPI stage 2
  dpi2_value?: number;
  // DPI stage 3
  dpi3_value?: number;
  // DPI stage 4
  dpi4_value?: number;
  // DPI stage 5
  dpi5_value?: number;
  // DPI stage 6
  dpi6_value?: number;
  // wheel direction
  scroll_flag?: number;
  // lift-off distance
  lod_value?: number;
  // sensor flags
  sensor_flag?: number;
  // button response time
  key_respond?: number;
  // sleep time
  sleep_light?: number;
  // high-speed mode
  highspeed_mode?: number;
  // wake-up method
  wakeup_flag?: number;
  // movement lighting
  move_light_flag?: number;
  [member: string]: unknown;
}

export interface CalloutLayout {
  keyTop: number;
  keyLeft: number | null;
  keyRight: number | null;
  line1Left: number;
  line1Top: number;
  line1Width: number;
  line2Left: number;
  line2Top: number;
  line2Width: number;
  line2Rotate: number;
  keyDotLeft: number;
  keyDotTop: number;
}

export interface DpiStage {
  key: string;
  dpiIndex: number;
  dpiValue: number;
  dpiColor: string;
  dpiBgColor: string;
}

export interface DpiConfig {
  min: number;
  max: number;
  defaultCount: number;
  defaultSelected: number;
  sliderMarks: number[];
}

export interface ReportRates {
  USB: number[];
  "2.4G": number[];
}

export interface DeviceContextState {
  deviceStatus: boolean;
  deviceName: string;
  deviceId: string;
  deviceVersion: string;
  dongleVersion: string;
  connectMode: string;
  battery: number;
  chargeFlag: number;
  mouseStatus: number;
  mouseDpi: number;
  mouseReportRate: number;
  mouseKeys: MouseKey[];
  mouseConfigInfo: MouseConfig | null;
  dpiSyncData: boolean;
  mouseLayout: CalloutLayout[];
  mouseDPIGroups: DpiStage[];
  mouseDPIInfo: DpiConfig;
  mouseReportRates: ReportRates;
  hasMacroType4: boolean;
  currentTab: string;
  selKeyIndex: number;
  profileIndex: number;
  matchMode: boolean;
  macroProfiles: unknown;
  // Whether a device object exists (the object itself stays in the core).
  connectedMouse: boolean;
  // The stored profiles and macro library, in their stored form.
  profile: StoredProfile[];
  macro: Macro[];
}

export interface BatteryShown {
  level: number;
  charging: boolean;
  // A picture under svgs/: "battery_100", "battery_75", "battery_50", "battery_25", "battery_5", "battery_charge".
  picture: string;
}

export interface AccessDenied {
  // The device node this user may not open.
  node: string;
  // The path of the installed udev rule; null when none is installed.
  installedRule: string | null;
  // The udev rule's lines to install (empty where the platform has no udev).
  rule: string;
}

export interface HomeDevice {
  vendorId: number;
  productId: number;
  productName: string;
  address: string;
  // The mouse's battery as its card shows it; null while unknown.
  battery: BatteryShown | null;
  // This user may not open the mouse: the card opens only this, the node and the fix; null otherwise.
  accessDenied: AccessDenied | null;
}

export interface HomeState {
  // In the registry's order; a card is identified by `address`.
  devices: HomeDevice[];
  busy: boolean;
  // The desktop saves power (its power-saver profile, or a low battery on battery power): the home screen's animation runs at a lower frame rate.
  powerSaving: boolean;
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
  // The mouse went while a macro dialog was open: the page stays until the dialog closes, then leaves.
  waitingToLeave: boolean;
  // The page's mouse was found but this user may not open it: the page shows only this, and connects once the platform allows it; null otherwise.
  accessDenied: AccessDenied | null;
}

export interface PaletteRow {
  // A translation key or a literal name, as the palette says.
  name: string;
  type: number;
  code1: number;
  code2: number;
  code3: number;
  // Command palette only: a translation key, empty when the row has no description.
  desc: string | null;
  // What the row shows under the user's layout; empty: its name, as the palette says.
  label: string;
}

export interface PaletteGroup {
  // Translation key of the heading (a key without a translation shows as written).
  name: string;
  rows: PaletteRow[];
}

export interface Palette {
  id: PaletteId;
  // Translation key of the tip line above the list.
  tip: string;
  // Whether a row shows the translation of its name.
  translateNames: boolean;
  // Whether a drag stores the translated name (else the name as written).
  storeTranslated: boolean;
  showDesc: boolean;
  groups: PaletteGroup[];
}

export interface Callout {
  position: number;
  // The text key naming the button ("rightButton"); empty where the model has none.
  button: string;
  layout: CalloutLayout;
  label: string;
  // False for a macro's name, which is shown as stored.
  translateLabel: boolean;
  atDefault: boolean;
  // The H8 form draws only the lines and the dot of some positions.
  showBox: boolean;
}

export interface KeysState {
  palettes: Palette[];
  // Empty while the page has no bindings: the view draws nothing then.
  callouts: Callout[];
  allAtDefault: boolean;
  variant: "H8" | "";
  // The mouse picture drawn for the model file ("mouse_n6", an SVG under products/).
  picture: string;
}

export interface MacroEvent {
  id: string;
  // 1 key, 2 delay, 3 mouse button
  type: 1 | 2 | 3;
  webCode: string | null;
  // "keydown"/"keyup", "mousedown"/"mouseup"; "" or "time" for delays
  action: string | null;
  // Delays only: whole milliseconds.
  delay: number | null;
  label: string | null;
}

export interface MacroEditorState {
  open: boolean;
  type: number;
  events: MacroEvent[];
  modes: number[];
  standardDelay: number;
  standardDelayOn: boolean;
  recording: boolean;
}

export interface MacroEventsAdded {
  from: number;
  events: MacroEvent[];
}

export interface MacroEditorStateChanges {
  // Events appended (by recording) since the last change: the list from index `from` on.
  eventsAdded?: MacroEventsAdded;
}

export interface MacroRow {
  name: string;
  type: number;
  // What to mend before the library can go to the mouse (a delay it cannot play), in the page's language; null when nothing.
  mend: string | null;
}

export interface MacroMemory {
  used: number | null;
  total: number;
}

export interface MacroUpload {
  phase: "writing" | "verifying" | "";
  bytes: number;
}

export interface MacroDialog {
  kind: "create" | "edit";
  step: "naming" | "mode" | "editing";
  name: string;
  type: number;
  saved: boolean;
  exitQuestion: boolean;
  recording: boolean;
  nameTaken: boolean;
  // Bytes the library would need once this macro is saved; null outside the editing step.
  memoryNeeded: number | null;
  modes: number[];
}

export interface MacroLibraryState {
  macros: MacroRow[];
  canCreate: boolean;
  memory: MacroMemory;
  upload: MacroUpload | null;
  dialog: MacroDialog | null;
}

export interface DpiRange {
  min: number;
  max: number;
  // Labelled points of the slider; empty when none are drawn.
  marks: number[];
}

export interface DpiState {
  stages: DpiStage[];
  range: DpiRange;
  selected: number;
  count: number;
  sliderValue: number | null;
  entryValue: number | null;
}

export interface SettingChoice {
  value: number;
  word: string;
  // The label's language key; empty: the word
  textKey: string;
}

export interface PerfState {
  sleepMinutes: number;
  neverSleep: boolean;
  scrollDirection: number;
  wakeUp: number;
  reportRate: number;
  // On its cable the mouse runs at 1000 Hz only.
  wired: boolean;
  // The sleep slider's end; 0 is never.
  sleepMaxMinutes: number;
  scrollChoices: SettingChoice[];
  wakeChoices: SettingChoice[];
  // The model file's report rates, by index.
  rateChoices: SettingChoice[];
}

export interface SettingsState {
  // True while the reset is being written to the mouse.
  resetting: boolean;
  // Whether the desktop is told when the mouse's battery falls to 15 % and to 5 %.
  batteryNotices: boolean;
  // "auto" or the layout chosen to label the keys.
  keyLabels: string;
  // The layouts the key labels can follow, "us" first.
  keyLayouts: string[];
}

export interface HistoryRow {
  number: number;
  when: string;
  what: string;
  text: string;
}

export interface HistoryState {
  // The kept entries, newest first.
  entries: HistoryRow[];
  // True while an entry is being restored.
  restoring: boolean;
}

export interface ProfileRow {
  name: string;
  displayName: string;
  active: boolean;
}

export interface ProfileState {
  profiles: ProfileRow[];
  activePosition: number | null;
  profileIndex: number;
  switching: boolean;
  full: boolean;
}

export interface AppRulesState {
  rules: string[][];
  way: string;
  openApps: string[];
  openAppIcons: string[];
}

export interface OverwriteShown {
  profile: string;
  title: string;
  items: string[];
  kept: string;
}

export interface OverwriteState {
  // Said once after a connection that found the mouse holding other bindings or settings than the profile.
  notice: OverwriteShown | null;
  // True while the stored version is being written.
  applying: boolean;
}

export interface ShareState {
  // The other product name of this model whose profiles and macros are offered here (once).
  offer: string | null;
  // The product name this one shares its profiles and macros with, when sharing is on.
  sharedWith: string | null;
}


// The RPC surface of the settings views: DPI ("dpi"), performance ("perf") and the profile
// panel ("profile").

export interface DpiStage {
  key: string;
  dpiIndex: number;
  dpiValue: number;
  dpiColor: string;
  dpiBgColor: string;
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

export interface PerfState {
  sleepMinutes: number;
  neverSleep: boolean;
  scrollDirection: number;
  wakeUp: number;
  reportRate: number;
  // On its cable the mouse runs at 1000 Hz only.
  wired: boolean;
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

export interface ProfileExport {
  fileName: string;
  text: string;
  mediaType: string;
}

type NoParams = Record<string, never>;
// A name the rules refuse comes back with the reason, already in the page's language.
type NameCheck = { error: string | null };

export interface DpiMethods {
  "dpi.state": { params: NoParams; result: DpiState };
  "dpi.selectStage": { params: { position: number }; result: null };
  // null: the field was empty or unreadable.
  "dpi.commit": { params: { value: number | null }; result: null };
  "dpi.restoreDefault": { params: NoParams; result: null };
}

export interface DpiEvents {
  "dpi.changed": Partial<DpiState>;
}

export interface PerfMethods {
  "perf.state": { params: NoParams; result: PerfState };
  "perf.releaseSleep": { params: { minutes: number }; result: null };
  "perf.setNeverSleep": { params: { on: boolean }; result: null };
  "perf.setScrollDirection": { params: { value: number }; result: null };
  "perf.setWakeUp": { params: { value: number }; result: null };
  "perf.setReportRate": { params: { value: number }; result: null };
}

export interface PerfEvents {
  "perf.changed": Partial<PerfState>;
}

export interface ProfileMethods {
  "profile.state": { params: NoParams; result: ProfileState };
  "profile.switchProfile": { params: { position: number }; result: null };
  "profile.checkCreateName": { params: { name: string }; result: NameCheck };
  "profile.createProfile": { params: { name: string }; result: NameCheck };
  "profile.checkRenameName": { params: { position: number; name: string }; result: NameCheck };
  "profile.renameProfile": { params: { position: number; name: string }; result: NameCheck };
  // confirm false: the profile is in use and the core has said so.
  "profile.requestDelete": { params: { position: number }; result: { confirm: boolean } };
  "profile.delProfile": { params: { position: number }; result: null };
  "profile.exportProfile": { params: { position: number }; result: ProfileExport };
  // A chosen file's text in parts (each message stays small); `size` is the file's size in
  // bytes, and the file is imported when the final part arrives.
  "profile.importProfile": { params: { size: number; text: string; final: boolean }; result: null };
}

export interface ProfileEvents {
  "profile.changed": Partial<ProfileState>;
}

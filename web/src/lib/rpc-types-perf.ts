// The performance view (area "perf").

export interface PerfState {
  sleepMinutes: number;
  neverSleep: boolean;
  scrollDirection: number;
  wakeUp: number;
  reportRate: number;
  // On its cable the mouse runs at 1000 Hz only.
  wired: boolean;
}

type NoParams = Record<string, never>;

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


// The performance view (area "perf").
import type { PerfState } from "./view-states";
export type { PerfState } from "./view-states";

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

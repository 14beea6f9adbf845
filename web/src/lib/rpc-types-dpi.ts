// The DPI view (area "dpi").
import type { DpiState } from "./view-states";
export type { DpiStage, DpiRange, DpiState } from "./view-states";

type NoParams = Record<string, never>;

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

// The history of destructive changes on the Others tab, and the restore of one entry.
import type { HistoryState } from "./view-states";
export type { HistoryState } from "./view-states";

export interface HistoryMethods {
  "history.state": { params: Record<string, never>; result: HistoryState };
  // Resolves once the whole entry reached the mouse (the success notice is out then).
  "history.restore": { params: { number: number }; result: null };
}

export interface HistoryEvents {
  "history.changed": Partial<HistoryState>;
}

// The history of destructive changes on the Others tab, and the restore of one entry; the
// device page's word when the connection replaced a stored profile with the mouse's.
import type { HistoryState, OverwriteState } from "./view-states";
export type { HistoryState, OverwriteState } from "./view-states";

export interface HistoryMethods {
  "history.state": { params: Record<string, never>; result: HistoryState };
  // Resolves once the whole entry reached the mouse (the success notice is out then).
  "history.restore": { params: { number: number }; result: null };
  "overwrite.state": { params: Record<string, never>; result: OverwriteState };
  // Resolves once the mouse has the stored version; rejects when there is none to apply.
  "overwrite.applyStored": { params: Record<string, never>; result: null };
  "overwrite.dismiss": { params: Record<string, never>; result: null };
}

export interface HistoryEvents {
  "history.changed": Partial<HistoryState>;
  "overwrite.changed": Partial<OverwriteState>;
}

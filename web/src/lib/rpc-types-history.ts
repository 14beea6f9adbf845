// The history of destructive changes on the Others tab, and the restore of one entry; the
// device page's word when the connection replaced a stored profile with the mouse's; sharing
// the profiles and macros between the cable's and the receiver's product names.
import type { HistoryState, OverwriteState, ShareState } from "./view-states";
export type { HistoryState, OverwriteState, ShareState } from "./view-states";

export interface HistoryMethods {
  "history.state": { params: Record<string, never>; result: HistoryState };
  // Resolves once the whole entry reached the mouse (the success notice is out then).
  "history.restore": { params: { number: number }; result: null };
  "overwrite.state": { params: Record<string, never>; result: OverwriteState };
  // Resolves once the mouse has the stored version; rejects when there is none to apply.
  "overwrite.applyStored": { params: Record<string, never>; result: null };
  "overwrite.dismiss": { params: Record<string, never>; result: null };
  "share.state": { params: Record<string, never>; result: ShareState };
  "share.accept": { params: Record<string, never>; result: null };
  "share.decline": { params: Record<string, never>; result: null };
  "share.stop": { params: Record<string, never>; result: null };
}

export interface HistoryEvents {
  "history.changed": Partial<HistoryState>;
  "overwrite.changed": Partial<OverwriteState>;
  "share.changed": Partial<ShareState>;
}

// The button assignment view (area "keys").
import type { KeysState } from "./view-states";
export type { PaletteRow, PaletteGroup, Palette, CalloutLayout, Callout, KeysState } from "./view-states";

import type { PaletteId } from "./record-types";
export type { PaletteId } from "./record-types";

// What a drag from a palette row or a macro row carries, as JSON text under "keyCode".
export interface KeyDragPayload {
  type: number;
  keyName: string;
  code1: number;
  code2: number;
  code3: number;
}

type NoParams = Record<string, never>;

export interface KeysMethods {
  "keys.state": { params: NoParams; result: KeysState };
  // -1 clears the selection.
  "keys.setSelKeyIndex": { params: { position: number }; result: null };
  // False when refused (the left button); the core shows the notice.
  "keys.assignRow": { params: { palette: PaletteId; group: number; row: number }; result: boolean };
  // The keyboard palette's row of a pressed key (the keyboard event's code), null when none.
  "keys.keyboardRowOf": { params: { webCode: string }; result: { group: number; row: number } | null };
  // The key pressed with the modifier bits held (left Ctrl 1 ... right Windows key 128) for the
  // selected button: true assigned, false refused (left button), null a key without a code.
  "keys.assignKey": { params: { webCode: string; modifiers: number }; result: boolean | null };
  // The engine's keyboard map (key code -> what the key types), for automatic key labels.
  "keys.setPageLabels": { params: { labels: Record<string, string> }; result: null };
  // `data`: the drag's text under "keyCode"; false when it is not a function (nothing changes).
  "keys.dropOnCallout": { params: { position: number; data: string }; result: boolean };
  // Both need the mouse: false without one, and nothing changes.
  "keys.resetSingleKey": { params: { position: number }; result: boolean };
  "keys.resetAllMouseKeys": { params: NoParams; result: boolean };
}

export interface KeysEvents {
  "keys.changed": Partial<KeysState>;
}

// The button assignment view (area "keys").

export type PaletteId = "systemKey" | "keyboardKey" | "order";

export interface PaletteRow {
  // A translation key or a literal name, as the palette says.
  name: string;
  type: number;
  code1: number;
  code2: number;
  code3: number;
  // Command palette only: a translation key, empty when the row has no description.
  desc?: string;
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

// One button's place on the picture, from the model file (px in the column's coordinates).
export interface CalloutLayout {
  keyTop: number;
  keyLeft?: number | null;
  keyRight?: number | null;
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

export interface Callout {
  position: number;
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
}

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
  // `data`: the drag's text under "keyCode"; false when it is not a function (nothing changes).
  "keys.dropOnCallout": { params: { position: number; data: string }; result: boolean };
  // Both need the mouse: false without one, and nothing changes.
  "keys.resetSingleKey": { params: { position: number }; result: boolean };
  "keys.resetAllMouseKeys": { params: NoParams; result: boolean };
}

export interface KeysEvents {
  "keys.changed": Partial<KeysState>;
}

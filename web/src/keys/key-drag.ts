// Dragging a function onto a callout: the payload travels as JSON text under one drag
// format, so that palette rows and macro rows (another panel) are dropped the same way.
import type { KeyDragPayload, Palette, PaletteRow } from "../lib/rpc-types";

export const DRAG_FORMAT = "keyCode";

// The name a drag stores is the one a click would store.
export function rowPayload(palette: Palette, row: PaletteRow, translate: (key: string) => string): KeyDragPayload {
  return {
    type: row.type,
    keyName: palette.storeTranslated ? translate(row.name) : row.name,
    code1: row.code1,
    code2: row.code2,
    code3: row.code3,
  };
}

export function startKeyDrag(event: DragEvent, payload: KeyDragPayload): void {
  if (!event.dataTransfer) return;
  event.dataTransfer.setData(DRAG_FORMAT, JSON.stringify(payload));
  event.dataTransfer.effectAllowed = "copy";
}

// Whether a drag over a callout carries our format (its data is only readable on drop).
// Engines list custom formats in lower case.
export function carriesKeyDrag(event: DragEvent): boolean {
  const types = event.dataTransfer?.types;
  if (!types) return false;
  return Array.from(types).some((type) => type.toLowerCase() === DRAG_FORMAT.toLowerCase());
}

// The dropped text, or null when the drop carried none of ours. The core decides whether the
// text is a function.
export function droppedText(event: DragEvent): string | null {
  const text = event.dataTransfer?.getData(DRAG_FORMAT) ?? "";
  return text === "" ? null : text;
}

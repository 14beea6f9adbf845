// Capturing a key as the user means it: a shortcut is captured whole (the modifiers held
// when the first other key goes down), and a modifier pressed and released with nothing else
// is that modifier. Shared by the "press a key" row and the macro editor's key boxes.

// The modifier bits of a keyboard binding (the boot keyboard's modifier byte).
const MODIFIER_BITS: Record<string, number> = {
  ControlLeft: 1,
  ShiftLeft: 2,
  AltLeft: 4,
  MetaLeft: 8,
  OSLeft: 8,
  ControlRight: 16,
  ShiftRight: 32,
  AltRight: 64,
  MetaRight: 128,
  OSRight: 128,
};

export interface CapturedKey {
  // The key's code ("KeyK"), a modifier's own when it was pressed alone.
  webCode: string;
  // The modifier bits held with it.
  modifiers: number;
  // The codes of the modifiers held with it, in the order they went down.
  modifierCodes: string[];
}

// WebKitGTK gives some Shift presses no code.
export function codeOf(event: KeyboardEvent): string {
  return event.code || (event.key === "Shift" ? "ShiftRight" : "");
}

export const isModifierCode = (code: string) => code in MODIFIER_BITS;

export class KeyCapture {
  private held: string[] = [];
  // A modifier that went down with nothing else: released so, it is the key.
  private lone: string | null = null;

  reset(): void {
    this.held = [];
    this.lone = null;
  }

  // The captured key when this press completes one.
  down(event: KeyboardEvent): CapturedKey | null {
    const code = codeOf(event);
    if (event.repeat || !code) return null;
    if (isModifierCode(code)) {
      if (!this.held.includes(code)) this.held.push(code);
      this.lone = this.held.length === 1 ? code : null;
      return null;
    }
    this.lone = null;
    const modifierCodes = this.heldWith(event);
    return { webCode: code, modifiers: modifierCodes.reduce((bits, c) => bits | MODIFIER_BITS[c], 0), modifierCodes };
  }

  up(event: KeyboardEvent): CapturedKey | null {
    const code = codeOf(event);
    this.held = this.held.filter((c) => c !== code);
    if (!code || code !== this.lone) return null;
    this.lone = null;
    return { webCode: code, modifiers: 0, modifierCodes: [] };
  }

  // The modifiers held now: those seen going down, and those the event says are held although
  // their press went elsewhere (held before the capture began; left side then).
  private heldWith(event: KeyboardEvent): string[] {
    const codes = this.held.slice();
    const add = (flag: boolean, left: string, right: string) => {
      if (flag && !codes.includes(left) && !codes.includes(right)) codes.push(left);
    };
    add(event.ctrlKey, "ControlLeft", "ControlRight");
    add(event.shiftKey, "ShiftLeft", "ShiftRight");
    add(event.altKey, "AltLeft", "AltRight");
    add(event.metaKey, "MetaLeft", "MetaRight");
    return codes;
  }
}

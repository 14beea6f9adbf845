// The records the core stores and sends that the written view states refer to by name. A leaf:
// it imports nothing, so view-states.ts and the rpc-types files can both build on it. The
// settings record (MouseConfig) is written into view-states.ts from its description.

export type PaletteId = "systemKey" | "keyboardKey" | "order";

export interface MouseKey {
  index: number;
  keyValue: string;
  keyName: string;
  lang: string;
  type: number;
  code1: number;
  code2: number;
  code3: number;
}

// A stored profile: members this version does not know travel too.
export interface StoredProfile {
  name?: unknown;
  active?: unknown;
  mouseKeys?: unknown;
  defaultConfig?: unknown;
  [member: string]: unknown;
}

export interface MacroAction {
  id?: string;
  type: number;
  webCode?: string | number;
  action?: string;
  delay?: number;
}

export interface Macro {
  name: string;
  type: number;
  actions: MacroAction[];
}

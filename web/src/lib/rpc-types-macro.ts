// The macro editor (area "macroEditor") and the macro library panel (area "macroLibrary").
import type { MacroEditorState, MacroEditorStateChanges, MacroLibraryState } from "./view-states";
export type { MacroEditorState, MacroEvent, MacroEventsAdded, MacroRow, MacroDialog, MacroLibraryState } from "./view-states";

export type RecordedInput =
  | { kind: "key"; down: boolean; repeat: boolean; code: string; key: string; time: number }
  | { kind: "mouse"; down: boolean; button: number; time: number };

type NoParams = Record<string, never>;
type EventId = { id: string };

export interface MacroMethods {
  "macroEditor.state": { params: NoParams; result: MacroEditorState };
  "macroEditor.setType": { params: { mode: number }; result: null };
  // The field's text as typed; the core keeps its leading whole number within 1..65535.
  "macroEditor.setStandardDelay": { params: { text: string }; result: null };
  "macroEditor.setStandardDelayOn": { params: { on: boolean }; result: null };
  "macroEditor.toggleDirection": { params: EventId; result: null };
  // The key of the event and of its pair (the matching press or release); `modifiers` (held
  // with it) are pressed before the pair and released after it.
  "macroEditor.setKey": { params: { id: string; webCode: string; modifiers?: string[] }; result: null };
  // The key events that type `text` under the user's layout, after event `id` ("" for the start).
  "macroEditor.insertText": { params: { id: string; text: string }; result: { inserted: number } | { untypeable: string } };
  "macroEditor.setMouseButton": { params: { id: string; button: number }; result: null };
  "macroEditor.setDelay": { params: { id: string; text: string }; result: null };
  "macroEditor.insert": {
    params: { id: string; where: "before" | "after"; kind: "mouse" | "key" | "delay" };
    result: { id: string };
  };
  "macroEditor.remove": { params: EventId; result: null };
  "macroEditor.move": { params: { id: string; targetId: string }; result: null };
  "macroEditor.startRecording": { params: { time: number }; result: null };
  "macroEditor.stopRecording": { params: NoParams; result: null };
  // One burst of captured input, oldest first; answers how many were recorded.
  "macroEditor.record": { params: { inputs: RecordedInput[] }; result: { recorded: number } };

  "macroLibrary.state": { params: NoParams; result: MacroLibraryState };
  // assigned false: refused (the left button), and the core has said so.
  "macroLibrary.assign": { params: { position: number }; result: { assigned: boolean } };
  "macroLibrary.deleteMacro": { params: { position: number }; result: null };
  "macroLibrary.openCreate": { params: NoParams; result: null };
  "macroLibrary.openEdit": { params: { position: number }; result: null };
  "macroLibrary.nameMacro": { params: { name: string }; result: null };
  "macroLibrary.chooseMode": { params: { mode: number }; result: null };
  "macroLibrary.checkName": { params: { name: string }; result: { taken: boolean } };
  "macroLibrary.rename": { params: { name: string }; result: null };
  // saved false: refused (the library would not fit the mouse's memory), and said so.
  "macroLibrary.save": { params: NoParams; result: { saved: boolean } };
  "macroLibrary.resetEvents": { params: NoParams; result: null };
  "macroLibrary.exit": { params: NoParams; result: null };
  "macroLibrary.saveExit": { params: NoParams; result: null };
  "macroLibrary.directExit": { params: NoParams; result: null };
  "macroLibrary.cancelExit": { params: NoParams; result: null };
}

export interface MacroEvents {
  "macroEditor.changed": Partial<MacroEditorState> & MacroEditorStateChanges;
  "macroLibrary.changed": Partial<MacroLibraryState>;
}

// Window-wide capture of keys and mouse buttons while a macro is recorded. Captured events do
// nothing else (keys do not type, clicks do not move the focus). Recording must never leave
// the window swallowing input: Escape, the window losing the focus, the page being hidden or
// the editor going away all end it.
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import { rpc } from "../lib/rpc-client";
import type { RecordedInput } from "../lib/rpc-types";

function report(error: unknown) {
  console.error("macro editor: recording an event failed", error);
}

// Clicks on button controls and on pictures drawn as vectors are the editor's own controls
// (the record button among them), never part of the macro.
function isControl(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("button, svg") !== null;
}

// Captured input waits here until the current task ends and then goes in one call: a burst
// (many events in one task) costs the core one change of the list instead of one per event.
// A user's single key press still goes out at once, before anything else is drawn.
let queued: RecordedInput[] = [];
// Well within the core's limits on one call and on one message.
const INPUTS_PER_CALL = 512;

function sendQueued(): void {
  const inputs = queued;
  queued = [];
  for (let from = 0; from < inputs.length; from += INPUTS_PER_CALL)
    rpc()
      .call("macroEditor.record", { inputs: inputs.slice(from, from + INPUTS_PER_CALL) })
      .catch(report);
}

function queueInput(input: RecordedInput): void {
  if (queued.length === 0) queueMicrotask(sendQueued);
  queued.push(input);
}

export function stopRecording(): void {
  // What was captured before the stop is part of the recording.
  sendQueued();
  rpc().call("macroEditor.stopRecording", {}).catch(report);
}

export function useRecording(recording: boolean): void {
  // Keys whose press was recorded and not yet released. A release is recorded only after its
  // press: the Enter that starts a recording from the keyboard is let go once the capture is on,
  // and that release belongs to the record button, not to the macro. The set outlives a pause,
  // so that a key pressed before "Pause" and let go after "Resume" keeps its release.
  const pressed = useRef(new Set<string>());

  const capturing = useRef(false);
  capturing.current = recording;

  // Releases outside a recording end what was pressed during one.
  useEffect(() => {
    const forget = (event: KeyboardEvent) => {
      if (!capturing.current) pressed.current.delete(event.code);
    };
    window.addEventListener("keyup", forget);
    return () => window.removeEventListener("keyup", forget);
  }, []);

  // Attached with the render that shows the recording, so that no input slips past between the
  // record button turning red and the capture starting.
  useLayoutEffect(() => {
    if (!recording) return;

    const onKey = (event: KeyboardEvent) => {
      if (event.type === "keydown" && event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        stopRecording();
        return;
      }
      event.preventDefault();
      event.stopPropagation();
      const down = event.type === "keydown";
      if (down) pressed.current.add(event.code);
      else if (!pressed.current.delete(event.code)) return;
      queueInput({ kind: "key", down, repeat: event.repeat, code: event.code, key: event.key, time: event.timeStamp });
    };
    const onMouse = (event: MouseEvent) => {
      if (isControl(event.target)) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.button < 0 || event.button > 4) return;
      queueInput({ kind: "mouse", down: event.type === "mousedown", button: event.button, time: event.timeStamp });
    };
    const onAuxClick = (event: MouseEvent) => {
      if (!isControl(event.target)) event.preventDefault();
    };
    const end = () => stopRecording();
    const onVisibility = () => {
      if (document.visibilityState === "hidden") stopRecording();
    };

    window.addEventListener("keydown", onKey, true);
    window.addEventListener("keyup", onKey, true);
    window.addEventListener("mousedown", onMouse, true);
    window.addEventListener("mouseup", onMouse, true);
    window.addEventListener("auxclick", onAuxClick, true);
    window.addEventListener("blur", end);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("keyup", onKey, true);
      window.removeEventListener("mousedown", onMouse, true);
      window.removeEventListener("mouseup", onMouse, true);
      window.removeEventListener("auxclick", onAuxClick, true);
      window.removeEventListener("blur", end);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [recording]);

  // The editor leaving the page ends a recording it started.
  useEffect(
    () => () => {
      if (recording) stopRecording();
    },
    [recording],
  );
}

let contextMenuOff = false;

// From the editor's first showing on, the window's context menu stays closed, so that a right
// button press can be recorded or chosen.
export function suppressContextMenu(): void {
  if (contextMenuOff) return;
  contextMenuOff = true;
  window.addEventListener("contextmenu", (event) => event.preventDefault());
}

// The keyboard palette's row that waits for a key: a shortcut pressed there is captured whole
// (Ctrl+Shift+K gives K with Ctrl and Shift), a modifier pressed and released alone is that
// modifier, and every other key (Tab and Escape too) is the function. Leaving the row by a
// click ends the wait without a change.
import { useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { type CapturedKey, KeyCapture } from "./key-capture";

export interface RowAt {
  group: number;
  row: number;
}

export function PressKeyRow({ onAssign }: { onAssign: (at: RowAt) => void }) {
  const [waiting, setWaiting] = useState(false);
  const [missing, setMissing] = useState(false);
  const capture = useRef(new KeyCapture());
  const wait = (on: boolean) => {
    capture.current.reset();
    setWaiting(on);
  };
  const assign = async (key: CapturedKey) => {
    wait(false);
    if (key.modifiers === 0) {
      // A key alone is its palette row, drawn highlighted as a click on it would be.
      const at = await rpc().call("keys.keyboardRowOf", { webCode: key.webCode });
      setMissing(at === null);
      if (at) onAssign(at);
      return;
    }
    const assigned = await rpc().call("keys.assignKey", key);
    setMissing(assigned === null);
  };
  const take = (key: CapturedKey | null) => {
    if (key) assign(key).catch((error: unknown) => console.error("keys: assigning the pressed key failed", error));
  };
  const onKey = (event: KeyboardEvent) => {
    if (!waiting) return;
    event.preventDefault();
    event.stopPropagation();
    take(event.type === "keydown" ? capture.current.down(event) : capture.current.up(event));
  };
  return (
    <div class="palette-press-key">
      <button
        type="button"
        class={waiting ? "palette-row palette-press-key-row waiting" : "palette-row palette-press-key-row"}
        aria-pressed={waiting}
        aria-describedby={missing ? "palette-press-key-missing" : undefined}
        onClick={() => {
          setMissing(false);
          wait(!waiting);
        }}
        onKeyDown={onKey}
        onKeyUp={onKey}
        onBlur={() => wait(false)}
      >
        {t(waiting ? "palettePressKeyWaiting" : "palettePressKey")}
      </button>
      {missing && (
        <p id="palette-press-key-missing" class="palette-press-key-missing" role="status">
          {t("palettePressKeyMissing")}
        </p>
      )}
    </div>
  );
}

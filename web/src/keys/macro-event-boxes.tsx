// The boxes of the macro editor's event list: a key, a mouse button, a delay. Each forwards
// what the user chose to the core, which keeps the working macro.
import { useEffect, useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import type { MacroEvent } from "../lib/rpc-types";
import { assetBasePath } from "../platform/page-address";
import { type CapturedKey, KeyCapture } from "./key-capture";
import { ClockIcon, MousePictogram } from "./macro-icons";

const MIN_DELAY = 1;
const MAX_DELAY = 65535;

export function report(what: string) {
  return (error: unknown) => console.error(`macro editor: ${what} failed`, error);
}

const buttonNames = ["leftButton", "middleButton", "rightButton", "backward", "forward"];

function isPress(event: MacroEvent): boolean {
  return event.action === "keydown" || event.action === "mousedown";
}

function Arrows({ event, children }: { event: MacroEvent; children: preact.ComponentChildren }) {
  const base = assetBasePath();
  const press = isPress(event);
  const toggle = () => rpc().call("macroEditor.toggleDirection", { id: event.id }).catch(report("turning the event"));
  // The arrows are pictures, not controls, so that recording does not take their clicks for
  // the editor's own; the keyboard reaches the same toggle on the box (the arrow keys).
  return (
    <div class="macro-arrows">
      <img class="macro-arrow up" src={`${base}/svgs/${press ? "arrow_up.svg" : "arrow_up_fill.svg"}`} alt="" draggable={false} onClick={toggle} />
      {children}
      <img
        class="macro-arrow down"
        src={`${base}/svgs/${press ? "arrow_down_fill.svg" : "arrow_down.svg"}`}
        alt=""
        draggable={false}
        onClick={toggle}
      />
    </div>
  );
}

function directionKeys(event: MacroEvent, keyEvent: KeyboardEvent): boolean {
  if (keyEvent.key !== "ArrowUp" && keyEvent.key !== "ArrowDown") return false;
  const wantPress = keyEvent.key === "ArrowDown";
  keyEvent.preventDefault();
  if (wantPress !== isPress(event)) rpc().call("macroEditor.toggleDirection", { id: event.id }).catch(report("turning the event"));
  return true;
}

function directionText(event: MacroEvent): string {
  return isPress(event) ? "↓" : "↑";
}

export function KeyBox({ event }: { event: MacroEvent }) {
  const waiting = !event.webCode;
  const [capturing, setCapturing] = useState(waiting);
  const ref = useRef<HTMLDivElement>(null);
  const capture = useRef(new KeyCapture());
  useEffect(() => {
    if (waiting) setCapturing(true);
  }, [waiting]);
  useEffect(() => {
    capture.current.reset();
    if (capturing) ref.current?.focus();
  }, [capturing]);
  // As the palette's "press a key" row: a shortcut is captured whole (the modifiers go around
  // the key and its pair), a modifier pressed and released alone is that modifier.
  const take = (key: CapturedKey | null) => {
    if (!key) return;
    setCapturing(false);
    rpc().call("macroEditor.setKey", { id: event.id, webCode: key.webCode, modifiers: key.modifierCodes }).catch(report("choosing the key"));
  };
  const onKeyDown = (keyEvent: KeyboardEvent) => {
    if (!capturing) {
      if (keyEvent.key === "Enter" || keyEvent.key === " ") {
        keyEvent.preventDefault();
        setCapturing(true);
      } else directionKeys(event, keyEvent);
      return;
    }
    // Tab leaves the box as a click elsewhere does: the key stays as it was, the focus moves
    // on, so that the keyboard is never caught in the box. Escape is a key like the others.
    if (keyEvent.key === "Tab" && !keyEvent.ctrlKey && !keyEvent.altKey && !keyEvent.metaKey) {
      setCapturing(false);
      return;
    }
    keyEvent.preventDefault();
    keyEvent.stopPropagation();
    take(capture.current.down(keyEvent));
  };
  const onKeyUp = (keyEvent: KeyboardEvent) => {
    if (!capturing) return;
    keyEvent.preventDefault();
    keyEvent.stopPropagation();
    take(capture.current.up(keyEvent));
  };
  const label = event.label ?? "";
  return (
    <Arrows event={event}>
      <div
        ref={ref}
        class={capturing ? "macro-key-box capturing" : "macro-key-box"}
        role="button"
        tabIndex={0}
        aria-label={`${t("keyboardKey")} ${label} ${directionText(event)}`}
        aria-pressed={capturing}
        data-event-id={event.id}
        onClick={() => setCapturing(true)}
        onKeyDown={onKeyDown}
        onKeyUp={onKeyUp}
        onBlur={() => setCapturing(false)}
      >
        <span class="macro-key-label">{label}</span>
      </div>
    </Arrows>
  );
}

export function MouseBox({ event }: { event: MacroEvent }) {
  const waiting = !event.webCode;
  const [choosing, setChoosing] = useState(waiting);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (waiting) setChoosing(true);
  }, [waiting]);
  // A press over the box chose a button: the click that ends the same press must not start
  // choosing again.
  const choseByPress = useRef(false);
  const choose = (button: number) => {
    setChoosing(false);
    rpc().call("macroEditor.setMouseButton", { id: event.id, button }).catch(report("choosing the button"));
  };
  const onPointer = (pointerEvent: MouseEvent) => {
    if (pointerEvent.type === "mousedown") choseByPress.current = false;
    if (!choosing) return;
    pointerEvent.preventDefault();
    pointerEvent.stopPropagation();
    if (pointerEvent.button >= 0 && pointerEvent.button <= 4) {
      choseByPress.current = true;
      choose(pointerEvent.button);
    }
  };
  const marked = waiting ? null : Number(event.webCode);
  const name = marked !== null && buttonNames[marked] ? t(buttonNames[marked]) : "";
  return (
    <Arrows event={event}>
      <div class="macro-mouse-cell">
        <div
          ref={ref}
          class={waiting ? "macro-mouse-box waiting" : choosing ? "macro-mouse-box choosing" : "macro-mouse-box"}
          role="button"
          tabIndex={0}
          aria-label={`${t("mouse")} ${name} ${directionText(event)}`}
          aria-expanded={choosing}
          data-event-id={event.id}
          onClick={() => {
            if (choseByPress.current) choseByPress.current = false;
            else if (!choosing) setChoosing(true);
          }}
          onMouseDown={onPointer}
          onMouseUp={choosing ? onPointer : undefined}
          onContextMenu={(contextEvent) => contextEvent.preventDefault()}
          onKeyDown={(keyEvent) => {
            if (keyEvent.key === "Escape" && choosing && !waiting) {
              keyEvent.stopPropagation();
              setChoosing(false);
            } else if ((keyEvent.key === "Enter" || keyEvent.key === " ") && !choosing) {
              keyEvent.preventDefault();
              setChoosing(true);
            } else directionKeys(event, keyEvent);
          }}
        >
          {!waiting && <MousePictogram marked={marked} choosing={choosing} />}
        </div>
        {choosing && (
          <div class="macro-button-choice" role="group" aria-label={t("mouse")}>
            {buttonNames.map((key, button) => (
              <button type="button" key={key} onClick={() => choose(button)}>
                {t(key)}
              </button>
            ))}
          </div>
        )}
      </div>
    </Arrows>
  );
}

export function DelayBox({ event }: { event: MacroEvent }) {
  const value = event.delay ?? 0;
  const [editing, setEditing] = useState(value === 0);
  // The field's text is set when editing starts, never later: an effect that filled it in
  // after the first render would wipe out what a quick typist had already entered.
  const [text, setText] = useState(value === 0 ? "" : String(value));
  // A typed value the mouse cannot hold is brought into range; the hint says so.
  const [clamped, setClamped] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const startEditing = () => {
    setText(String(value));
    setEditing(true);
  };
  useEffect(() => {
    if (!editing) return;
    requestAnimationFrame(() => {
      const input = field.current;
      // Text typed before this frame stays; only an untouched field is selected whole.
      if (!input || document.activeElement === input) return;
      input.focus();
      input.select();
    });
  }, [editing]);
  const commit = () => {
    if (!editing) return;
    setEditing(false);
    const typed = Number.parseInt(text.trim(), 10);
    setClamped(Number.isFinite(typed) && typed !== 0 && (typed < MIN_DELAY || typed > MAX_DELAY));
    rpc().call("macroEditor.setDelay", { id: event.id, text }).catch(report("setting the delay"));
  };
  return (
    <div class={editing ? "macro-delay-box editing" : "macro-delay-box"} data-event-id={event.id}>
      <ClockIcon />
      {editing ? (
        <input
          ref={field}
          class="macro-delay-field"
          type="text"
          inputMode="numeric"
          value={text}
          aria-label={t("insertDelayTime")}
          onInput={(inputEvent) => setText((inputEvent.target as HTMLInputElement).value)}
          onKeyDown={(keyEvent) => {
            if (keyEvent.key === "Enter") {
              keyEvent.preventDefault();
              commit();
            } else if (keyEvent.key === "Escape") {
              keyEvent.preventDefault();
              keyEvent.stopPropagation();
              commit();
            }
          }}
          onBlur={commit}
        />
      ) : (
        <span
          class="macro-delay-text"
          role="button"
          tabIndex={0}
          onClick={startEditing}
          onKeyDown={(keyEvent) => {
            if (keyEvent.key === "Enter" || keyEvent.key === " ") {
              keyEvent.preventDefault();
              startEditing();
            }
          }}
        >
          {value}ms
        </span>
      )}
      {clamped && !editing && (
        <span class="macro-delay-hint" role="status">
          {MIN_DELAY}–{MAX_DELAY}ms
        </span>
      )}
    </div>
  );
}

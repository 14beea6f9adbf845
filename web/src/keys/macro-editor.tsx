// The macro editor: the body of the macro dialogs. The play mode buttons and the standard
// delay on top, then the event list with its insert menus, delete buttons, reordering by
// drag, and the record button. The core keeps the working macro; this page draws it.
import { Component } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { useRovingFocus } from "../lib/roving-focus";
import type { MacroEditorState, MacroEvent, MacroEventsAdded } from "../lib/rpc-types";
import { mergeState, mergeViewStateWith, useViewState, viewState } from "../lib/view-state";
import { DelayBox, KeyBox, MouseBox, report } from "./macro-event-boxes";
import { InsertTextRow } from "./macro-insert-text";
import { CrossIcon, modeIcons, modeTexts, PlayIcon, PlusIcon, StopIcon } from "./macro-icons";
import { stopRecording, suppressContextMenu, useRecording } from "./macro-recording";
import "./macro.css";

// While recording, a change carries only the events appended since the last one: they go in
// at their index, so a long list costs each change what its new events cost (the cells of the
// others are neither sent nor drawn again). Applied twice, the same change gives the same list.
mergeViewStateWith("macroEditor", (copy, changes) => {
  const { eventsAdded, ...fields } = changes as Partial<MacroEditorState> & { eventsAdded?: MacroEventsAdded };
  const merged = mergeState(copy, fields);
  if (!merged || !eventsAdded) return merged;
  if (eventsAdded.from > merged.events.length) {
    // Never the case while the socket keeps its order; the page then reads the whole list.
    console.error("macro editor: events were announced past the end of the list; reading it again");
    rpc()
      .call("macroEditor.state", {})
      .then((state) => (viewState("macroEditor").value = state), report("reading the list"));
    return merged;
  }
  return { ...merged, events: merged.events.slice(0, eventsAdded.from).concat(eventsAdded.events) };
});

// A press moved less than this is a click, not a drag.
const DRAG_THRESHOLD = 5;

type InsertKind = "mouse" | "key" | "delay";
const insertEntries: { kind: InsertKind; text: string }[] = [
  { kind: "mouse", text: "insertMouseButton" },
  { kind: "key", text: "insertKeyboardKeys" },
  { kind: "delay", text: "insertDelayTime" },
];

function InsertMenu({ id, where }: { id: string; where: "before" | "after" }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    root.current?.querySelector<HTMLElement>("[role=menuitem]")?.focus();
    const close = (event: Event) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", close, true);
    return () => document.removeEventListener("pointerdown", close, true);
  }, [open]);
  const insert = (kind: InsertKind) => {
    setOpen(false);
    rpc().call("macroEditor.insert", { id, where, kind }).catch(report("inserting"));
  };
  const onMenuKey = (event: KeyboardEvent) => {
    const items = [...(root.current?.querySelectorAll<HTMLElement>("[role=menuitem]") ?? [])];
    const at = items.indexOf(document.activeElement as HTMLElement);
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      root.current?.querySelector<HTMLElement>(".macro-insert-button")?.focus();
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const next = (at + (event.key === "ArrowDown" ? 1 : items.length - 1)) % items.length;
      items[next]?.focus();
    }
  };
  return (
    <div ref={root} class={`macro-insert ${where}${open ? " open" : ""}`}>
      <button
        type="button"
        class="macro-insert-button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-label={t(where === "before" ? "macroInsertBefore" : "macroInsertAfter")}
        title={t(where === "before" ? "macroInsertBefore" : "macroInsertAfter")}
        onClick={() => setOpen(!open)}
      >
        <PlusIcon size={20} />
      </button>
      {open && (
        <div class="macro-insert-menu" role="menu" onKeyDown={onMenuKey}>
          {insertEntries.map((entry) => (
            <button type="button" role="menuitem" key={entry.kind} onClick={() => insert(entry.kind)}>
              {t(entry.text)}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function EventBox({ event }: { event: MacroEvent }) {
  if (event.type === 1) return <KeyBox event={event} />;
  if (event.type === 3) return <MouseBox event={event} />;
  return <DelayBox event={event} />;
}

interface Drag {
  id: string;
  startX: number;
  startY: number;
  moving: boolean;
  element: HTMLElement;
}

// Reordering by pointer: the event follows the pointer once it has moved 5 px, the event under
// the pointer makes room (marked), and the drop takes the target's index.
function useReorder(events: MacroEvent[]) {
  const drag = useRef<Drag | null>(null);
  const current = useRef(events);
  current.current = events;
  const [dragging, setDragging] = useState<string | null>(null);
  const [target, setTarget] = useState<string | null>(null);

  const cellUnder = (x: number, y: number): string | null => {
    const under = document.elementsFromPoint(x, y).find((element) => element instanceof HTMLElement && element.dataset.cellId);
    return (under as HTMLElement | undefined)?.dataset.cellId ?? null;
  };

  const onPointerDown = (id: string) => (event: PointerEvent) => {
    if (event.button !== 0) return;
    const from = event.target as Element;
    // Controls, fields and the box being chosen keep their own pointer handling.
    if (from.closest("button, input, .macro-mouse-box.choosing, .macro-mouse-box.waiting")) return;
    drag.current = { id, startX: event.clientX, startY: event.clientY, moving: false, element: event.currentTarget as HTMLElement };
  };

  useEffect(() => {
    const onMove = (event: PointerEvent) => {
      const current = drag.current;
      if (!current) return;
      const dx = event.clientX - current.startX;
      const dy = event.clientY - current.startY;
      if (!current.moving) {
        if (Math.hypot(dx, dy) < DRAG_THRESHOLD) return;
        current.moving = true;
        setDragging(current.id);
      }
      current.element.style.transform = `translate(${dx}px, ${dy}px)`;
      const under = cellUnder(event.clientX, event.clientY);
      setTarget(under && under !== current.id ? under : null);
    };
    const onUp = (event: PointerEvent) => {
      const current = drag.current;
      drag.current = null;
      if (!current) return;
      current.element.style.removeProperty("transform");
      if (!current.moving) return;
      // A drag is not also a click on what lies under the pointer.
      const swallow = (click: Event) => {
        click.stopPropagation();
        click.preventDefault();
      };
      window.addEventListener("click", swallow, { capture: true, once: true });
      setTimeout(() => window.removeEventListener("click", swallow, true), 0);
      setDragging(null);
      setTarget(null);
      const under = cellUnder(event.clientX, event.clientY);
      if (under && under !== current.id) rpc().call("macroEditor.move", { id: current.id, targetId: under }).catch(report("moving"));
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", onUp);
    return () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", onUp);
    };
  }, []);

  // From the keyboard: Alt+Left / Alt+Right moves the focused event one place.
  const onKeyDown = (id: string) => (event: KeyboardEvent) => {
    if (!event.altKey || (event.key !== "ArrowLeft" && event.key !== "ArrowRight")) return;
    const list = current.current;
    const at = list.findIndex((e) => e.id === id);
    const to = at + (event.key === "ArrowLeft" ? -1 : 1);
    if (at < 0 || to < 0 || to >= list.length) return;
    event.preventDefault();
    rpc().call("macroEditor.move", { id, targetId: list[to].id }).catch(report("moving"));
  };

  return { dragging, target, onPointerDown, onKeyDown };
}

function TopRow({ state }: { state: MacroEditorState }) {
  const disabled = state.recording;
  const [delayText, setDelayText] = useState(String(state.standardDelay));
  useEffect(() => setDelayText(String(state.standardDelay)), [state.standardDelay]);
  const modes = useRovingFocus<HTMLDivElement>({ items: ".macro-mode" });
  const commitDelay = () => {
    if (delayText !== String(state.standardDelay) && !disabled)
      rpc().call("macroEditor.setStandardDelay", { text: delayText }).catch(report("setting the standard delay"));
  };
  return (
    <div class={disabled ? "macro-top recording" : "macro-top"}>
      <div class="macro-modes" ref={modes} role="radiogroup" aria-label={t("createType")}>
        <span class="macro-caption">{t("createType")}</span>
        {state.modes.map((mode) => {
          const Icon = modeIcons[mode];
          return (
            <button
              type="button"
              key={mode}
              role="radio"
              aria-checked={state.type === mode}
              class={state.type === mode ? "macro-mode selected" : "macro-mode"}
              title={`${t(modeTexts[mode].title)}: ${t(modeTexts[mode].tip)}`}
              aria-label={t(modeTexts[mode].title)}
              disabled={disabled}
              onClick={() => rpc().call("macroEditor.setType", { mode }).catch(report("choosing the mode"))}
            >
              {Icon && <Icon />}
            </button>
          );
        })}
      </div>
      <div class="macro-standard-delay">
        <input
          type="checkbox"
          id="macro-standard-delay-on"
          checked={state.standardDelayOn}
          disabled={disabled}
          onChange={(event) =>
            rpc()
              .call("macroEditor.setStandardDelayOn", { on: (event.target as HTMLInputElement).checked })
              .catch(report("switching the standard delay"))
          }
        />
        <label for="macro-standard-delay-on">{t("standardDelay")}</label>
        {state.standardDelayOn ? (
          <input
            type="number"
            class="macro-standard-delay-field"
            min={1}
            max={65535}
            value={delayText}
            disabled={disabled}
            aria-label={t("standardDelay")}
            onInput={(event) => setDelayText((event.target as HTMLInputElement).value)}
            onKeyDown={(event) => event.key === "Enter" && commitDelay()}
            onBlur={commitDelay}
          />
        ) : (
          <span class="macro-standard-delay-fixed">50</span>
        )}
        <span>ms</span>
      </div>
    </div>
  );
}

function RecordButton({ recording, empty }: { recording: boolean; empty: boolean }) {
  const ref = useRef<HTMLButtonElement>(null);
  // The mode card that opened the editor is gone: the focus lands here rather than nowhere.
  useEffect(() => {
    const active = document.activeElement;
    if (!active || active === document.body || !active.isConnected || active.tagName === "DIALOG") ref.current?.focus();
  }, []);
  const toggle = (event: MouseEvent) => {
    if (recording) stopRecording();
    else rpc().call("macroEditor.startRecording", { time: event.timeStamp }).catch(report("starting to record"));
  };
  return (
    <button ref={ref} type="button" class={recording ? "macro-record recording" : "macro-record"} aria-pressed={recording} onClick={toggle}>
      {recording ? <StopIcon /> : <PlayIcon />}
      <span>{t(recording ? "stopRecording" : empty ? "startRecording" : "continueRecording")}</span>
    </button>
  );
}

interface CellProps {
  event: MacroEvent;
  dragging: boolean;
  target: boolean;
  onPointerDown: (id: string) => (event: PointerEvent) => void;
  onKeyDown: (id: string) => (event: KeyboardEvent) => void;
}

const sameEvent = (a: MacroEvent, b: MacroEvent) =>
  a.id === b.id && a.type === b.type && a.webCode === b.webCode && a.action === b.action && a.delay === b.delay && a.label === b.label;

// Every change of the list arrives whole: cells whose event is unchanged are not drawn again,
// so that a long recording stays quick. The handlers only read refs and the id.
// A class rather than the compatibility layer's memo(): loading that layer turns every
// onChange of a text or range input in the whole page into onInput, so sliders would commit
// while still being dragged.
class EventCell extends Component<CellProps> {
  override shouldComponentUpdate(next: CellProps) {
    const now = this.props;
    return !(sameEvent(now.event, next.event) && now.dragging === next.dragging && now.target === next.target);
  }

  render({ event, dragging, target, onPointerDown, onKeyDown }: CellProps) {
    return (
      <div
        role="listitem"
        data-cell-id={event.id}
        class={"macro-cell" + (dragging ? " dragging" : "") + (target ? " drop-target" : "")}
        onPointerDown={onPointerDown(event.id)}
        onKeyDown={onKeyDown(event.id)}
      >
        <InsertMenu id={event.id} where="before" />
        <EventBox event={event} />
        <button
          type="button"
          class="macro-delete"
          aria-label={t("delete")}
          onClick={() => rpc().call("macroEditor.remove", { id: event.id }).catch(report("deleting"))}
        >
          <CrossIcon size={14} />
        </button>
        <InsertMenu id={event.id} where="after" />
      </div>
    );
  }
}

// The event list is one Tab stop: the arrows, Home and End go through each event's controls in
// the order they are drawn (insert before, the box, delete, insert after); Up and Down on a
// box turn it, as they always did. The record button after the list keeps its own stop.
const EVENT_CONTROLS = ".macro-cell .macro-insert-button, .macro-key-box, .macro-mouse-box, .macro-delay-text, .macro-delete";

export function MacroEditor() {
  const state = useViewState("macroEditor");
  const events = state?.events ?? [];
  const reorder = useReorder(events);
  const list = useRovingFocus<HTMLDivElement>({ items: EVENT_CONTROLS });
  useRecording(!!state?.recording);
  useEffect(() => suppressContextMenu(), []);
  if (!state || !state.open) return null;
  return (
    <div class="macro-editor">
      <TopRow state={state} />
      <InsertTextRow after={events.length ? events[events.length - 1].id : ""} disabled={state.recording} />
      <div class="macro-events" ref={list} role="list" aria-live="polite">
        {events.map((event) => (
          <EventCell
            key={event.id}
            event={event}
            dragging={reorder.dragging === event.id}
            target={reorder.target === event.id}
            onPointerDown={reorder.onPointerDown}
            onKeyDown={reorder.onKeyDown}
          />
        ))}
        {/* The list's last item, so that the button follows the events in their flow. */}
        <div role="listitem" class="macro-record-item">
          <RecordButton recording={state.recording} empty={events.length === 0} />
        </div>
      </div>
    </div>
  );
}

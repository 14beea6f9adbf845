// The full-screen macro dialogs, "create" and "edit": the header with the name, save, reset
// (with its confirmation bubble) and exit (with the exit question), and a body that names
// the macro, asks for its play mode, then holds the editor. The core owns the steps.
import { useEffect, useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { DialogHeader } from "../lib/dialog-header";
import { useModalDialog } from "../lib/modal-dialog";
import { rpc } from "../lib/rpc-client";
import { useRovingFocus } from "../lib/roving-focus";
import type { MacroDialog as DialogState } from "../lib/rpc-types";
import { useEntrance } from "../frame/entrance";
import { MacroEditor } from "./macro-editor";
import { report } from "./macro-event-boxes";
import { modeIcons, modeTexts } from "./macro-icons";
import { checkName, limitName, MacroNameField, MAX_NAME, NameTaken, nameLength } from "./macro-name-field";
import { stopRecording } from "./macro-recording";
import "./macro.css";

// The column is hidden until its entrance starts, and a hidden field takes no focus: it is
// focused on the first frame that shows it.
function focusWhenShown(element: HTMLElement | null, frames = 30) {
  if (!element || frames <= 0) return;
  if (getComputedStyle(element).visibility === "visible") element.focus();
  else requestAnimationFrame(() => focusWhenShown(element, frames - 1));
}

function NamingStep({ taken }: { taken: boolean }) {
  const [text, setText] = useState("");
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => focusWhenShown(field.current), []);
  return (
    <form
      class="macro-naming"
      onSubmit={(event) => {
        event.preventDefault();
        if (text) rpc().call("macroLibrary.nameMacro", { name: text }).catch(report("naming"));
      }}
    >
      <div class="macro-naming-row">
        <input
          ref={field}
          type="text"
          class="macro-naming-input"
          value={text}
          placeholder={t("macroName")}
          aria-label={t("macroName")}
          aria-describedby="macro-naming-hint"
          onInput={(event) => {
            const value = limitName((event.target as HTMLInputElement).value);
            (event.target as HTMLInputElement).value = value;
            setText(value);
            checkName(value);
          }}
        />
        <span class="macro-naming-count">
          {nameLength(text)}/{MAX_NAME}
        </span>
      </div>
      <NameTaken taken={taken} />
      <p id="macro-naming-hint" class="macro-naming-hint">
        {t("pleaseEnter")}
      </p>
    </form>
  );
}

function ModeStep({ modes }: { modes: number[] }) {
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => focusWhenShown(first.current), []);
  const cards = useRovingFocus<HTMLDivElement>({ items: ".macro-mode-card" });
  return (
    <div class="macro-mode-step">
      <h2 id="macro-mode-title">{t("selectMacroType")}</h2>
      <div class="macro-mode-cards" ref={cards} role="group" aria-labelledby="macro-mode-title">
        {modes.map((mode, i) => {
          const Icon = modeIcons[mode];
          return (
            <button
              type="button"
              key={mode}
              ref={i === 0 ? first : undefined}
              class={i === 0 ? "macro-mode-card first" : i === modes.length - 1 ? "macro-mode-card last" : "macro-mode-card"}
              onClick={() => rpc().call("macroLibrary.chooseMode", { mode }).catch(report("choosing the mode"))}
            >
              <span class="macro-mode-tile">{Icon && <Icon size={32} />}</span>
              <span class="macro-mode-title">{t(modeTexts[mode].title)}</span>
              <span class="macro-mode-tip">{t(modeTexts[mode].tip)}</span>
            </button>
          );
        })}
      </div>
    </div>
  );
}

function ResetButton({ disabled, onOpenChange }: { disabled: boolean; onOpenChange: (open: boolean) => void }) {
  const [open, setOpenState] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const setOpen = (value: boolean) => {
    setOpenState(value);
    onOpenChange(value);
  };
  useEffect(() => {
    if (!open) return;
    root.current?.querySelector<HTMLElement>(".macro-reset-confirm")?.focus();
    const close = (event: Event) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", close, true);
    return () => document.removeEventListener("pointerdown", close, true);
  }, [open]);
  useEffect(() => {
    if (disabled && open) setOpen(false);
  }, [disabled]);
  const closeBubble = () => {
    setOpen(false);
    root.current?.querySelector<HTMLElement>(".macro-reset")?.focus();
  };
  return (
    <div class="macro-reset-wrap" ref={root}>
      <button
        type="button"
        class="macro-header-button macro-reset"
        aria-expanded={open}
        aria-controls="macro-reset-bubble"
        disabled={disabled}
        onClick={() => setOpen(!open)}
      >
        {t("reset")}
      </button>
      {open && (
        <div
          id="macro-reset-bubble"
          class="macro-reset-bubble"
          role="alertdialog"
          aria-label={t("reset")}
          aria-describedby="macro-reset-text"
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.preventDefault();
              event.stopPropagation();
              closeBubble();
            }
          }}
        >
          <p id="macro-reset-text">{t("resetMarco")}</p>
          <div class="macro-reset-actions">
            <button
              type="button"
              class="macro-reset-confirm"
              onClick={() => {
                closeBubble();
                rpc().call("macroLibrary.resetEvents", {}).catch(report("resetting"));
              }}
            >
              {t("reset")}
            </button>
            <button type="button" class="macro-plain-button" onClick={closeBubble}>
              {t("cancel")}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

function ExitQuestion({ state }: { state: DialogState }) {
  const cancel = () => rpc().call("macroLibrary.cancelExit", {}).catch(report("cancelling the exit"));
  const ref = useModalDialog(state.exitQuestion, cancel);
  return (
    <dialog
      ref={ref}
      class={state.kind === "edit" ? "macro-exit-question small" : "macro-exit-question"}
      aria-labelledby="macro-exit-title"
      aria-describedby="macro-exit-text"
    >
      {state.exitQuestion && (
        <>
          <DialogHeader id="macro-exit-title" title={t("tips")} onClose={cancel} />
          <p id="macro-exit-text">{t("isSave")}</p>
          <footer class="macro-exit-actions">
            <button type="button" class="macro-save-exit" autofocus onClick={() => rpc().call("macroLibrary.saveExit", {}).catch(report("saving"))}>
              {t("saveExit")}
            </button>
            <button type="button" class="macro-direct-exit" onClick={() => rpc().call("macroLibrary.directExit", {}).catch(report("leaving"))}>
              {t("directExit")}
            </button>
            <button type="button" class="macro-plain-button" onClick={cancel}>
              {t("cancel")}
            </button>
          </footer>
        </>
      )}
    </dialog>
  );
}

export function MacroDialog({ state, memoryTotal }: { state: DialogState | null; memoryTotal: number }) {
  const open = state !== null;
  const recording = !!state?.recording;
  const bubbleOpen = useRef(false);
  // Escape: a recording ends first, an open bubble closes itself; otherwise it asks to exit.
  const onEscape = () => {
    if (!state || bubbleOpen.current || state.exitQuestion) return;
    if (state.recording) stopRecording();
    else rpc().call("macroLibrary.exit", {}).catch(report("leaving"));
  };
  const ref = useModalDialog(open, onEscape);
  const { elementRef, startAnimation } = useEntrance("footer", { autoStart: false });
  useEffect(() => {
    if (open) startAnimation();
  }, [open]);

  const ready = !!state && state.step === "editing";
  const fullHeader = state?.kind === "edit" || ready;
  return (
    <dialog ref={ref} class={recording ? "macro-dialog recording" : "macro-dialog"} aria-label={state?.name || t("newMacro")}>
      {state && (
        <div class="macro-dialog-column" ref={elementRef}>
          <header class={state.kind === "edit" ? "macro-dialog-header edit" : "macro-dialog-header"}>
            <div class={fullHeader ? "macro-header-name" : "macro-header-name concealed"}>
              {fullHeader && <MacroNameField name={state.name} editable={!recording} taken={state.nameTaken} />}
            </div>
            <div class="macro-header-buttons">
              <button
                type="button"
                class={fullHeader ? "macro-header-button macro-save" : "macro-header-button macro-save concealed"}
                disabled={recording || !fullHeader}
                onClick={() => rpc().call("macroLibrary.save", {}).catch(report("saving"))}
              >
                {t("save")}
              </button>
              <div class={fullHeader ? "" : "concealed"}>
                <ResetButton disabled={recording || !fullHeader} onOpenChange={(value) => (bubbleOpen.current = value)} />
              </div>
              <button
                type="button"
                class="macro-header-button macro-exit"
                disabled={recording}
                onClick={() => rpc().call("macroLibrary.exit", {}).catch(report("leaving"))}
              >
                {t("exitMacro")}
              </button>
            </div>
          </header>
          <div class="macro-dialog-body">
            {state.step === "naming" && <NamingStep taken={state.nameTaken} />}
            {state.step === "mode" && <ModeStep modes={state.modes} />}
            {state.step === "editing" && <MacroEditor />}
            {state.step === "editing" && state.memoryNeeded !== null && (
              <p class={state.memoryNeeded > memoryTotal ? "macro-dialog-memory over" : "macro-dialog-memory"}>
                {t("macroMemoryUsage", { used: state.memoryNeeded, total: memoryTotal })}
              </p>
            )}
          </div>
          <ExitQuestion state={state} />
        </div>
      )}
    </dialog>
  );
}

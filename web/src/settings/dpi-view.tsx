// The DPI tab: the stages with the selected one's value editable, the slider, and the
// model's defaults. The core decides every value; the page keeps only what is being typed
// or dragged until it is committed.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { useCtx } from "../lib/device-context";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import type { DpiState } from "../lib/rpc-types";
import { useViewState } from "../lib/view-state";
import { useEntrance } from "../frame/entrance";
import { isTabShown } from "../frame/tabs";
import "./settings.css";

function report(what: string) {
  return (error: unknown) => console.error(`dpi: ${what} failed`, error);
}

// What the typed text means: a number, or null when the field is empty or unreadable.
function typedValue(text: string): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

function commit(value: number | null) {
  rpc().call("dpi.commit", { value }).catch(report("the commit"));
}

function RestoreIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2">
      <path d="M3 12a9 9 0 0 1 15.5-6.2L21 8" />
      <path d="M21 3v5h-5" />
      <path d="M21 12a9 9 0 0 1-15.5 6.2L3 16" />
      <path d="M3 21v-5h5" />
    </svg>
  );
}

function StageRow({ state, draft, setDraft }: { state: DpiState; draft: string | null; setDraft: (text: string | null) => void }) {
  const shown = state.stages.filter((_, position) => position < state.count);
  const row = useRef<HTMLDivElement>(null);
  // A committed value is sorted into its place and the selection follows it to another stage:
  // the focus goes with it when it was in a stage's field.
  useLayoutEffect(() => {
    const focused = document.activeElement;
    if (!row.current || !(focused instanceof HTMLInputElement) || focused.type !== "number" || !row.current.contains(focused)) return;
    row.current.querySelectorAll<HTMLInputElement>("input[type=number]")[state.selected]?.focus();
  }, [state.selected]);
  if (state.stages.length === 0) return <p class="dpi-empty">No DPI groups available.</p>;
  const finish = () => {
    if (draft === null) return;
    commit(typedValue(draft));
    setDraft(null);
  };
  return (
    <div class="dpi-stages" ref={row} role="radiogroup" aria-label={t("dpiSetting")}>
      {shown.map((stage, position) => {
        const selected = position === state.selected;
        const value = selected ? (draft ?? String(state.entryValue ?? stage.dpiValue)) : String(stage.dpiValue);
        return (
          <div class="dpi-stage" key={stage.key} style={{ "--stage-color": stage.dpiColor }}>
            <label class="dpi-stage-choice">
              <input
                type="radio"
                name="dpi-stage"
                checked={selected}
                aria-label={`DPI ${position + 1}`}
                onChange={() => {
                  setDraft(null);
                  rpc().call("dpi.selectStage", { position }).catch(report("choosing a stage"));
                }}
              />
              <span class={selected ? "dpi-current" : "dpi-current empty"}>{selected ? t("currentDpi") : ""}</span>
            </label>
            <div class={selected ? "dpi-value selected" : "dpi-value"} style={{ background: stage.dpiBgColor }}>
              <input
                type="number"
                inputMode="numeric"
                min={state.range.min}
                max={state.range.max}
                readOnly={!selected}
                tabIndex={selected ? 0 : -1}
                aria-label={`DPI ${position + 1}: ${stage.dpiValue}`}
                value={value}
                onInput={(event) => selected && setDraft((event.target as HTMLInputElement).value)}
                onKeyUp={(event) => {
                  if (event.key === "Enter" && selected) {
                    // The draft goes with the commit, so leaving the field afterwards sends
                    // nothing more.
                    commit(typedValue((event.target as HTMLInputElement).value));
                    setDraft(null);
                  }
                }}
                onBlur={() => selected && finish()}
              />
            </div>
          </div>
        );
      })}
    </div>
  );
}

// The slider's keys: the arrows step by 50 DPI and the page keys by 500, to the next multiple
// of the step; each press is committed as a release would be (the thumb's drag stays at 1).
const ARROW_STEP = 50;
const PAGE_STEP = 500;

function keyedValue(key: string, value: number, min: number, max: number): number | null {
  const step = key === "PageUp" || key === "PageDown" ? PAGE_STEP : ARROW_STEP;
  const up = key === "ArrowUp" || key === "ArrowRight" || key === "PageUp";
  const down = key === "ArrowDown" || key === "ArrowLeft" || key === "PageDown";
  if (!up && !down) return key === "Home" ? min : key === "End" ? max : null;
  const next = up ? Math.floor(value / step) * step + step : Math.ceil(value / step) * step - step;
  return Math.min(max, Math.max(min, next));
}

function DpiSlider({ state, dragged, setDragged }: { state: DpiState; dragged: number | null; setDragged: (v: number | null) => void }) {
  const { min, max, marks } = state.range;
  const value = dragged ?? state.sliderValue ?? min;
  const color = state.stages[state.selected]?.dpiColor ?? "#0066FF";
  const filled = max > min ? ((value - min) / (max - min)) * 100 : 0;
  return (
    <div class="dpi-slider-row">
      <span>{t("slow")}</span>
      <div class="dpi-slider-area">
        {marks.map((mark) => (
          <span class="dpi-mark" key={mark} style={{ left: `${((mark - min) / (max - min)) * 100}%` }} aria-hidden="true">
            <span class="dpi-mark-label">{mark}</span>
            <span class="dpi-mark-dot" />
          </span>
        ))}
        <input
          type="range"
          class="dpi-slider"
          min={min}
          max={max}
          step={1}
          value={value}
          aria-label="DPI"
          style={{ "--fill": `${filled}%`, "--fill-color": color }}
          onKeyDown={(event) => {
            const next = keyedValue(event.key, value, min, max);
            if (next === null) return;
            event.preventDefault();
            if (next !== value) commit(next);
            setDragged(null);
          }}
          onInput={(event) => setDragged(Math.max(Number((event.target as HTMLInputElement).value), min))}
          onChange={(event) => {
            commit(Number((event.target as HTMLInputElement).value));
            setDragged(null);
          }}
        />
      </div>
      <span>{t("fast")}</span>
    </div>
  );
}

export function DpiView() {
  const ctx = useCtx();
  const state = useViewState("dpi");
  const { elementRef } = useEntrance("content", { trigger: isTabShown(ctx?.currentTab, "mousedpi") });
  const [draft, setDraft] = useState<string | null>(null);
  const [dragged, setDragged] = useState<number | null>(null);
  // While the slider is dragged the selected field shows the dragged value.
  const shownDraft = dragged !== null ? String(dragged) : draft;
  return (
    <div ref={elementRef} class="dpi-view" data-tab-content="mousedpi">
      <div class="dpi-top">
        <button
          type="button"
          class="button-outline dpi-restore"
          onClick={() => {
            setDraft(null);
            rpc().call("dpi.restoreDefault", {}).catch(report("restoring the defaults"));
          }}
        >
          <RestoreIcon />
          {t("restDefaultSetting")}
        </button>
      </div>
      {state && <StageRow state={state} draft={shownDraft} setDraft={setDraft} />}
      {state && (
        <div class="dpi-slider-block">
          <DpiSlider state={state} dragged={dragged} setDragged={setDragged} />
          <p class="dpi-tips">
            {"Tips："}
            {t("dpiTips")}
          </p>
        </div>
      )}
    </div>
  );
}

// The "mousekey" tab: the function panel (while a button is selected) beside the mouse with
// its callouts and "Reset to default". The core keeps the bindings and every rule; the page
// forwards clicks and drops and draws what comes back.
import { useLayoutEffect, useRef } from "preact/hooks";
import { deviceContext, useCtx } from "../lib/device-context";
import { rpc } from "../lib/rpc-client";
import type { KeysState } from "../lib/rpc-types";
import { useViewState } from "../lib/view-state";
import { useEntrance } from "../frame/entrance";
import { isTabShown } from "../frame/tabs";
import { FunctionPanel } from "./function-panel";
import { MouseCallouts, type CalloutActions } from "./mouse-callouts";
import { ResetAllButton } from "./reset-all-dialog";
import "./keys.css";

function report(what: string) {
  return (error: unknown) => console.error(`keys: ${what} failed`, error);
}

// Drawn at once; the core's copy follows and wins.
function showSelection(position: number): void {
  const ctx = deviceContext.value;
  if (ctx && ctx.selKeyIndex !== position) deviceContext.value = { ...ctx, selKeyIndex: position };
}

const actions: CalloutActions = {
  select(position) {
    showSelection(position);
    rpc().call("keys.setSelKeyIndex", { position }).catch(report("selecting a button"));
  },
  drop(position, data) {
    rpc().call("keys.dropOnCallout", { position, data }).catch(report("the drop"));
  },
  restore(position) {
    rpc()
      .call("keys.resetSingleKey", { position })
      .then((done) => done && showSelection(-1))
      .catch(report("restoring the button"));
  },
};

function resetAll(): void {
  rpc()
    .call("keys.resetAllMouseKeys", {})
    .then((done) => done && showSelection(-1))
    .catch(report("restoring every button"));
}

// Room kept free around the column when it has to shrink, px.
const FIT_MARGIN = 8;

// The scale at which the column (the picture box, the callouts on either side of it and Reset to
// default) fits the part that holds it: 1 where it fits, less in a window too low or too narrow
// for its fixed layout (a 1366 x 768 screen leaves some 700 px below a title bar).
function fitColumn(column: HTMLElement): void {
  const part = column.parentElement;
  if (!part || part.clientHeight === 0) return;
  const centre = column.offsetWidth / 2;
  let half = centre;
  for (const child of column.querySelectorAll<HTMLElement>(".callout, .callout-mark")) {
    half = Math.max(half, centre - child.offsetLeft, child.offsetLeft + child.offsetWidth - centre);
  }
  const scale = Math.min(1, (part.clientHeight - FIT_MARGIN) / column.offsetHeight, (part.clientWidth - FIT_MARGIN) / (2 * half));
  column.style.setProperty("--mouse-scale", String(Math.max(0.5, scale)));
}

// Made only once there are callouts, so that its entrance plays on what it shows.
function MousePart({ state, selKeyIndex, shown }: { state: KeysState; selKeyIndex: number; shown: boolean }) {
  const { elementRef } = useEntrance("content", { trigger: shown });
  const column = useRef<HTMLDivElement>(null);
  // Again whenever the part's size or a callout's label changes.
  useLayoutEffect(() => {
    const target = column.current;
    if (!target) return;
    fitColumn(target);
    const watch = new ResizeObserver(() => fitColumn(target));
    watch.observe(target.parentElement ?? target);
    for (const box of target.querySelectorAll(".callout")) watch.observe(box);
    return () => watch.disconnect();
  }, [state.callouts, selKeyIndex]);
  // The H8 form's right part appears without the entrance.
  const animated = state.variant !== "H8";
  return (
    <div ref={animated ? elementRef : undefined} class={selKeyIndex >= 0 ? "keys-mouse-part beside-panel" : "keys-mouse-part"}>
      <div ref={column} class="keys-mouse-column">
        <MouseCallouts picture={state.picture} callouts={state.callouts} selKeyIndex={selKeyIndex} actions={actions} />
        <ResetAllButton disabled={state.allAtDefault} onReset={resetAll} />
      </div>
    </div>
  );
}

export function KeySettingView() {
  const ctx = useCtx();
  const state = useViewState("keys");
  const shown = isTabShown(ctx?.currentTab, "mousekey");
  if (!ctx || !state || state.callouts.length === 0) return null;
  const selKeyIndex = ctx.selKeyIndex;
  return (
    <div class="key-setting" data-tab-content="mousekey">
      <MousePart state={state} selKeyIndex={selKeyIndex} shown={shown} />
      {/* After the mouse in the Tab order (the callouts are what is chosen first), drawn left of it. */}
      {selKeyIndex >= 0 ? (
        <div class="keys-panel-part">
          <FunctionPanel palettes={state.palettes} shown={shown} />
        </div>
      ) : null}
    </div>
  );
}

// The Tab stops of a page as a user meets them, in either engine: `press` sends one Tab from the
// keyboard (Playwright or WebDriver), `run` evaluates a function's source in the page. Each stop
// is marked when first reached, so the walk ends where the Tab order comes round again; it
// starts wherever the focus is.
import assert from "node:assert/strict";

// Runs in the page: the focused element's place, marking it; null once it was reached before.
export const FOCUS_PLACE = `(() => {
  const e = document.activeElement;
  if (!e || e === document.body || e === document.documentElement) return { zone: "none" };
  if (e.dataset.tabStop) return null;
  e.dataset.tabStop = "1";
  const callout = e.closest(".callout");
  const zone = e.closest(".palette-scroll") ? "palette"
    : e.closest(".macro-list") ? "macro-list"
    : e.closest(".macro-events") && !e.closest(".macro-record-item") ? "macro-events"
    : callout ? "callout"
    : e.closest(".function-panel") ? "panel"
    : "page";
  return { zone, order: [...document.querySelectorAll("*")].indexOf(e),
           position: callout ? Number(callout.dataset.position) : null, top: callout ? callout.getBoundingClientRect().top : null,
           text: (e.getAttribute("aria-label") || e.textContent || e.tagName).trim().slice(0, 40) };
})()`;

// Where the focus is in the macro editor's event list: the event's index and the control.
export const FOCUSED_EVENT_CONTROL = `(() => {
  const e = document.activeElement;
  const cell = e?.closest(".macro-cell");
  if (!cell) return null;
  const cells = [...document.querySelectorAll("dialog[open] .macro-cell")];
  const kind = e.closest(".macro-insert.before") ? "before" : e.closest(".macro-insert.after") ? "after"
    : e.classList.contains("macro-delete") ? "delete" : "box";
  return cells.indexOf(cell) + ":" + kind;
})()`;

export const CLEAR_MARKS = `document.querySelectorAll("[data-tab-stop]").forEach((e) => delete e.dataset.tabStop)`;

export async function tabStops(press, run, limit = 120) {
  await run(CLEAR_MARKS);
  const stops = [];
  for (let i = 0; i < limit; i++) {
    await press();
    const place = await run(FOCUS_PLACE);
    if (place === null) break;
    if (place.zone !== "none") stops.push(place);
  }
  // The walk went once round from where the focus was: the order from the page's first stop.
  const first = stops.reduce((best, stop, i) => (stop.order < stops[best].order ? i : best), 0);
  return [...stops.slice(first), ...stops.slice(0, first)];
}

// The key tab with a button selected: one stop for the palette, the callouts in the order they
// are drawn (top to bottom), all of them before the function panel, and a page one can go
// through with the keyboard (123 stops before the palettes were one each).
export function checkKeyTabStops(stops) {
  const zones = stops.map((s) => s.zone);
  assert.equal(zones.filter((z) => z === "palette").length, 1, `one stop in the palette: ${JSON.stringify(stops)}`);
  const callouts = stops.filter((s) => s.zone === "callout");
  assert.ok(callouts.length >= 4, `the callouts are stops: ${JSON.stringify(stops)}`);
  const tops = callouts.map((s) => s.top);
  assert.deepEqual(tops, [...tops].sort((a, b) => a - b), `callouts top to bottom: ${JSON.stringify(callouts)}`);
  assert.ok(zones.lastIndexOf("callout") < zones.indexOf("panel"), `the callouts before the function panel: ${zones.join(" ")}`);
  assert.ok(stops.length <= 30, `${stops.length} Tab stops: ${stops.map((s) => s.text).join(" | ")}`);
}

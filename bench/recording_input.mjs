#!/usr/bin/env node
// Recording a long macro in headless Chromium against `kt508wx --serve --simulate`: key events
// come in as the browser's own input (one press or release every `--interval` ms, default 20,
// as a fast typist), and for each the page measures the time from the input to the display
// frame that first shows its tile in the event list. Prints p50 and p95 of that time and the
// page's longest task (the browser reports tasks over 50 ms; 0 means none was that long).
//   KT508WX=build/src/kt508wx node bench/recording_input.mjs [--events N] [--interval MS] [--json]
// With --json the last line of standard output is {"p50_ms":..,"p95_ms":..,"longest_task_ms":..}.
//
// A macro holds at most 1007 key and button events, and a recording stops by itself there;
// so the events are recorded in rounds of at most 1000 in one create dialog, the list emptied
// with the dialog's reset between rounds. Every round ends with a list of 1000 events (1999
// tiles), which is where a cost that grows with the list shows.
import { parseArgs } from "node:util";

const { startBrowser, startServer, openHome, openDevicePage, eventually } = await import("../web/tests/harness.mjs");

const { values: options } = parseArgs({
  options: {
    events: { type: "string", default: "2000" },
    interval: { type: "string", default: "20" },
    json: { type: "boolean", default: false },
  },
});
const totalEvents = Number(options.events);
const interval = Number(options.interval);
if (!(Number.isInteger(totalEvents) && totalEvents > 0 && interval >= 0)) {
  console.error("usage: recording_input.mjs [--events N>0] [--interval MS>=0] [--json]");
  process.exit(2);
}
const PER_ROUND = 1000;
const GOAL_P95_MS = 50;

// Runs in the page: notes each key input the window sees and the display frame in which the
// list first holds that input's tile (the first event is tile 0, event k > 0 tile 2k, after
// its delay). Long tasks are collected from the start of the measurement.
function installProbe() {
  const probe = { inputs: [], shown: [], longest: 0, base: 0 };
  window.ktRecordingProbe = probe;
  const onInput = (event) => probe.inputs.push(event.timeStamp);
  window.addEventListener("keydown", onInput, true);
  window.addEventListener("keyup", onInput, true);
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) probe.longest = Math.max(probe.longest, entry.duration);
  }).observe({ type: "longtask" });
  const events = document.querySelector("dialog.macro-dialog[open] .macro-events");
  let seen = 0;
  // The record button is the list's last child.
  const tilesNow = () => events.children.length - 1;
  new MutationObserver(() => {
    const tiles = tilesNow();
    const eventsShown = tiles === 0 ? 0 : (tiles + 1) >> 1;
    if (eventsShown <= seen) {
      seen = Math.min(seen, eventsShown);
      return;
    }
    const from = seen;
    seen = eventsShown;
    requestAnimationFrame(() => {
      const at = performance.now();
      for (let k = from; k < eventsShown; k++) probe.shown[probe.base + k] = at;
    });
  }).observe(events, { childList: true });
  // A new round starts from an empty list.
  probe.nextRound = () => {
    probe.base = probe.inputs.length;
    seen = 0;
  };
}

const server = await startServer();
const browser = await startBrowser();
const { page, context } = browser;
try {
  await openHome(page, server);
  await openDevicePage(page);
  await page.locator('.callout[data-position="1"] .callout-box').click();
  await page.locator("#keys-subtab-recordMacro").click();
  await page.locator("button.macro-new").click();
  const dialog = page.locator("dialog.macro-dialog[open]");
  await dialog.locator(".macro-naming-input").fill("Bench");
  await dialog.locator(".macro-naming-input").press("Enter");
  await dialog.locator(".macro-mode-card").first().click();
  const record = dialog.locator("button.macro-record");
  await record.waitFor();
  await page.evaluate(installProbe);

  const cdp = await context.newCDPSession(page);
  const letters = "abcdefghijklmnopqrstuvwxyz";
  const recording = async (on) =>
    eventually(async () => (await record.getAttribute("aria-pressed")) === String(on), on ? "recording" : "recording to stop", 30000);

  for (let done = 0; done < totalEvents; ) {
    const round = Math.min(PER_ROUND, totalEvents - done);
    await page.evaluate(() => window.ktRecordingProbe.nextRound());
    await record.click();
    await recording(true);
    // Paced by the clock, not by the page: a page that falls behind builds a queue, as it
    // would under a user's fingers.
    const start = performance.now();
    const sends = [];
    for (let k = 0; k < round; k++) {
      const wait = start + k * interval - performance.now();
      if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
      const letter = letters[(k >> 1) % letters.length];
      const code = `Key${letter.toUpperCase()}`;
      const type = k % 2 === 0 ? "keyDown" : "keyUp";
      sends.push(cdp.send("Input.dispatchKeyEvent", { type, key: letter, code, text: type === "keyDown" ? letter : undefined }));
    }
    await Promise.all(sends);
    const last = done + round - 1;
    await eventually(() => page.evaluate((k) => window.ktRecordingProbe.shown[k] !== undefined, last), "the last tile", 120000);
    await record.click();
    await recording(false);
    done += round;
    if (done < totalEvents) {
      await dialog.locator("button.macro-reset").click();
      await dialog.locator(".macro-reset-confirm").click();
      await eventually(async () => (await dialog.locator(".macro-cell").count()) === 0, "the list to empty");
    }
  }

  const probe = await page.evaluate(() => window.ktRecordingProbe);
  const latencies = probe.inputs.map((at, k) => probe.shown[k] - at).filter(Number.isFinite);
  if (latencies.length !== totalEvents)
    throw new Error(`${totalEvents} events sent, ${probe.inputs.length} seen by the page, ${latencies.length} shown`);
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  const result = {
    p50_ms: Number(at(0.5).toFixed(1)),
    p95_ms: Number(at(0.95).toFixed(1)),
    longest_task_ms: Number(probe.longest.toFixed(1)),
  };
  console.log(`recording ${totalEvents} key events, one every ${interval} ms, in rounds of up to ${PER_ROUND}:`);
  console.log(`  input to tile: p50 ${result.p50_ms} ms, p95 ${result.p95_ms} ms (floor: p95 <= ${GOAL_P95_MS} ms), max ${at(1).toFixed(1)} ms`);
  console.log(`  longest task: ${result.longest_task_ms} ms (tasks under 50 ms are not reported)`);
  if (options.json) console.log(JSON.stringify(result));
} finally {
  await browser.close();
  await server.stop();
}

// Macro recording in the desktop program's own engine (WebKitGTK): the create dialog, a click
// recorded window-wide, keys recorded, Escape letting go, the event list as one Tab stop, and
// the save on the wire. Runs under
// Xvfb with a session bus (see tests/web/CMakeLists.txt).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { closeAll, eventually, screenshots, startServer } from "./harness.mjs";
import { FOCUSED_EVENT_CONTROL, tabStops } from "./tab-stops.mjs";
import { KEYS, startWebKit } from "./webdriver.mjs";

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await startWebKit();
});

after(() => closeAll(browser, server));

const save = async (name) => writeFileSync(join(screenshots, `webkit-${name}.png`), await browser.screenshot());
const visible = (css) => browser.visible(css);
const recording = () => browser.run(`return document.querySelector("dialog.macro-dialog[open] .macro-record")?.getAttribute("aria-pressed") === "true";`);
const shownEvents = () =>
  browser.run(`return [...document.querySelectorAll("dialog.macro-dialog[open] .macro-cell")].map((cell) => {
    const key = cell.querySelector(".macro-key-box");
    const down = cell.querySelector(".macro-arrow.down")?.getAttribute("src")?.includes("_fill") ? "down" : "up";
    if (key) return "key:" + key.textContent + ":" + down;
    if (cell.querySelector(".macro-mouse-box")) return "mouse:" + down;
    return "delay:" + (cell.querySelector(".macro-delay-text")?.textContent ?? "editing");
  });`);
// Key events as the window receives them (WebDriver's key actions are not in this client).
const keys = (list) =>
  browser.run(
    `for (const [type, code, key, repeat] of arguments[0]) window.dispatchEvent(new KeyboardEvent(type, { code, key, repeat: !!repeat, bubbles: true, cancelable: true }));`,
    list,
  );

test("recording a click and a key in WebKitGTK, then saving", async () => {
  await browser.navigate(server.startUrl);
  await eventually(() => visible("button.add-device[aria-busy=false]"), "the home screen", 10000);
  await browser.click("button.add-device");
  await eventually(() => visible("dialog.chooser-dialog[open] button[type=submit]"), "the chooser");
  await browser.click("dialog.chooser-dialog[open] button[type=submit]");
  await eventually(() => visible(".device-card"), "the card", 10000);
  await browser.click(".device-card");
  await eventually(() => visible(".device-frame"), "the device page", 10000);
  // The macro panel is the fourth sub-tab of the key remapping tab's function panel, shown
  // while a button is selected.
  await eventually(() => visible('.callout[data-position="1"] .callout-box'), "the callouts", 10000);
  // By script: WebDriver refuses a click while the callout is still in its entrance animation.
  await browser.run(`document.querySelector('.callout[data-position="1"] .callout-box').click();`);
  await eventually(() => visible(".sub-tabs"), "the function panel", 10000);
  await browser.run(`[...document.querySelectorAll("[role=tab]")].find((tab) => tab.textContent.trim() === "录制宏")?.click();`);
  await eventually(() => visible("button.macro-new"), "the macro panel", 10000);

  await browser.click("button.macro-new");
  await eventually(() => visible("dialog.macro-dialog[open] .macro-naming-input"), "the naming step");
  await browser.run(`const field = document.querySelector(".macro-naming-input");
    field.value = "WebKit"; field.dispatchEvent(new Event("input", { bubbles: true }));`);
  await browser.run(`document.querySelector(".macro-naming").requestSubmit();`);
  await eventually(() => visible("dialog.macro-dialog[open] .macro-mode-card"), "the mode step");
  await browser.click("dialog.macro-dialog[open] .macro-mode-card");
  await eventually(() => visible("dialog.macro-dialog[open] .macro-record"), "the editor");

  await browser.click("dialog.macro-dialog[open] .macro-record");
  await eventually(recording, "recording");
  // A real click on the empty part of the event list is recorded as left button press and release.
  await browser.click("dialog.macro-dialog[open] .macro-events");
  await eventually(async () => (await shownEvents()).length === 3, "the recorded click");
  await keys([
    ["keydown", "KeyA", "a"],
    ["keydown", "KeyA", "a", true],
    ["keyup", "KeyA", "a"],
  ]);
  await eventually(async () => (await shownEvents()).length === 7, "the recorded key");
  await keys([["keydown", "Escape", "Escape"]]);
  await eventually(async () => !(await recording()), "Escape to stop recording");
  assert.deepEqual(await shownEvents(), ["mouse:down", "delay:50ms", "mouse:up", "delay:50ms", "key:A:down", "delay:50ms", "key:A:up"]);
  await save("macro-editor-zh_CN");

  // The seven events are one Tab stop, walked with the keys WebKitGTK receives.
  const stops = await tabStops(() => browser.press(KEYS.tab), (source) => browser.run(`return ${source};`));
  assert.equal(stops.filter((s) => s.zone === "macro-events").length, 1, JSON.stringify(stops));
  await browser.run(`document.querySelector("dialog.macro-dialog[open] .macro-events [tabindex='0']").focus();`);
  const focusedControl = () => browser.run(`return ${FOCUSED_EVENT_CONTROL};`);
  for (const [key, want] of [
    [KEYS.end, "6:after"],
    [KEYS.left, "6:delete"],
    [KEYS.home, "0:before"],
    [KEYS.right, "0:box"],
    [KEYS.right, "0:delete"],
  ]) {
    await browser.press(key);
    await eventually(async () => (await focusedControl()) === want, `the focus on ${want}`);
  }

  const before = server.wire().length;
  await browser.click("dialog.macro-dialog[open] .macro-save");
  await eventually(() => server.wire().slice(before).some((line) => line.startsWith("f010")), "the upload's commit", 10000);
  await eventually(() => visible(".notice-success"), "the saved notice");
  await browser.click("dialog.macro-dialog[open] .macro-exit");
  await eventually(async () => !(await visible("dialog.macro-dialog[open]")), "the dialog to close");
  await eventually(async () => (await browser.run(`return document.querySelector(".macro-row-name")?.textContent`)) === "WebKit", "the new row");
  await save("macro-library-zh_CN");
});

// Key events on the focused element, each with the modifier flags it carries.
const keysOnFocus = (list) =>
  browser.run(
    `for (const [type, code, key, mods] of arguments[0])
       document.activeElement.dispatchEvent(new KeyboardEvent(type, { code, key, ctrlKey: mods.includes("c"), shiftKey: mods.includes("s"),
         altKey: mods.includes("a"), bubbles: true, cancelable: true }));`,
    list,
  );

test("the press-a-key row captures a shortcut whole and a lone Shift in WebKitGTK", async () => {
  const rightSlot = (line) => [0, 1, 2, 3].map((i) => parseInt(line.slice(2 * (12 + i), 2 * (12 + i) + 2), 16));
  await browser.run(`[...document.querySelectorAll("[role=tab]")].find((tab) => tab.textContent.trim() === "键盘按键")?.click();`);
  await eventually(() => visible(".palette-press-key-row"), "the press-a-key row");
  const cases = [
    {
      events: [
        ["keydown", "ControlLeft", "Control", "c"],
        ["keydown", "ShiftLeft", "Shift", "cs"],
        ["keydown", "KeyK", "K", "cs"],
        ["keyup", "KeyK", "K", "cs"],
        ["keyup", "ShiftLeft", "Shift", "c"],
        ["keyup", "ControlLeft", "Control", ""],
      ],
      binding: [16, 3, 14, 0],
    },
    { events: [["keydown", "ShiftLeft", "Shift", "s"], ["keyup", "ShiftLeft", "Shift", ""]], binding: [16, 0, 225, 0] },
  ];
  for (const { events, binding } of cases) {
    await browser.run(`document.querySelector(".palette-press-key-row").focus(); document.querySelector(".palette-press-key-row").click();`);
    await eventually(async () => (await browser.run(`return document.querySelector(".palette-press-key-row").getAttribute("aria-pressed")`)) === "true", "waiting");
    const from = server.wire().length;
    await keysOnFocus(events);
    const line = await eventually(() => server.wire().slice(from).filter((l) => l.startsWith("f009")).at(-1), `the binding ${binding}`);
    assert.deepEqual(rightSlot(line), binding);
  }
  await save("press-key-zh_CN");
});

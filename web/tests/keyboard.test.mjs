// The device page from the keyboard in Chromium: how many Tab stops it has and in which order,
// the roving focus inside a palette, the macro list and the macro editor's events (arrows, Home,
// End, typing), and the DPI
// slider's steps, each checked on what the page focuses and what the simulated mouse receives.
// The same Tab walk runs in WebKitGTK (webkit-flow.test.mjs).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, closeAll, eventually, openDevicePage, openHome, screenshot, settled, startProgramAndBrowser } from "./harness.mjs";
import { checkKeyTabStops, FOCUSED_EVENT_CONTROL, tabStops } from "./tab-stops.mjs";

let server;
let browser;
let page;

before(async () => ({ server, browser, page } = await startProgramAndBrowser()));
after(() => closeAll(browser, server));

const focused = () => page.evaluate(() => (document.activeElement?.textContent ?? "").trim());
const run = (source) => page.evaluate(source);

async function openKeysWithButton(position) {
  await openHome(page, server);
  await openDevicePage(page);
  await page.locator(".key-setting").waitFor();
  await animationsEnded(page);
  await page.locator(`.callout[data-position="${position}"] .callout-box`).click();
  await page.locator(".function-panel .palette-row").first().waitFor();
  await animationsEnded(page);
}

describe("the device page from the keyboard", () => {
  test("the key tab: one stop per palette, callouts top to bottom, then the panel", async () => {
    await openKeysWithButton(1);
    checkKeyTabStops(await tabStops(() => page.keyboard.press("Tab"), run));
    // The keyboard palette's hundred rows are one stop too.
    await page.locator("#keys-subtab-keyboardKey").click();
    await page.locator(".palette-filter-field").waitFor();
    const stops = await tabStops(() => page.keyboard.press("Tab"), run);
    assert.equal(stops.filter((s) => s.zone === "palette").length, 1, JSON.stringify(stops));
  });

  test("inside a palette: arrows, Home, End and typing move the focus; Tab leaves it", async () => {
    await page.locator("#keys-subtab-systemKey").click();
    const rows = page.locator(".palette-scroll .palette-row, .palette-scroll .palette-group-header");
    await rows.first().focus();
    const names = (await rows.allTextContents()).map((text) => text.trim());
    await page.keyboard.press("ArrowDown");
    assert.equal(await focused(), names[1]);
    await page.keyboard.press("End");
    assert.equal(await focused(), names.at(-1));
    await page.keyboard.press("Home");
    assert.equal(await focused(), names[0]);
    // Typing the start of a row's name goes to it.
    const target = names.find((name, i) => i > 1 && /^[A-Za-z]/.test(name));
    await page.keyboard.type(target.slice(0, 3));
    assert.equal(await focused(), target);
    // Only the focused row can be reached with Tab: the others left the Tab order.
    const reachable = await page.evaluate(() => [...document.querySelectorAll(".palette-scroll [tabindex='0']")].length);
    assert.equal(reachable, 1);
    // Enter assigns the focused row, as a click does.
    const from = server.wire().length;
    await page.keyboard.press("Enter");
    await eventually(() => server.wire().slice(from).some((line) => line.startsWith("f009")), "the bindings frame");
  });

  test("the DPI slider steps by 50 on the arrows and 500 on the page keys, each step written", async () => {
    await page.locator("#tab-mousedpi").click();
    const slider = page.locator("input.dpi-slider");
    await slider.waitFor();
    await animationsEnded(page);
    await slider.focus();
    const value = async () => Number(await slider.inputValue());
    const start = await value();
    await page.keyboard.press("ArrowRight");
    await eventually(async () => (await value()) === Math.floor(start / 50) * 50 + 50, "one arrow step");
    const stepped = await value();
    await page.keyboard.press("PageUp");
    await eventually(async () => (await value()) === Math.floor(stepped / 500) * 500 + 500, "one page step");
    await page.keyboard.press("ArrowLeft");
    await eventually(async () => (await value()) === Math.floor(stepped / 500) * 500 + 450, "an arrow step down");
    await settled(page, server);
    // The selected stage's field shows what the mouse was sent.
    const field = page.locator(".dpi-value.selected input");
    assert.equal(Number(await field.inputValue()), await value());
  });

  test("a stage whose value is sorted into another place keeps the focus", async () => {
    const field = page.locator(".dpi-value.selected input");
    await field.focus();
    await field.fill("11900");
    await page.keyboard.press("Enter");
    await settled(page, server);
    // The value went to a later stage; the focus went with it.
    const where = await page.evaluate(() => {
      const fields = [...document.querySelectorAll(".dpi-value input")];
      return { focused: fields.indexOf(document.activeElement), selected: fields.indexOf(document.querySelector(".dpi-value.selected input")) };
    });
    assert.equal(where.focused, where.selected);
    assert.equal(await page.evaluate(() => document.activeElement.value), "11900");
  });

  test("the macro editor's events are one Tab stop; arrows, Home and End go through their controls", async () => {
    await page.locator("#tab-mousekey").click();
    const rightButton = page.locator('.callout[data-position="1"] .callout-box');
    await rightButton.waitFor();
    await animationsEnded(page);
    if ((await rightButton.getAttribute("aria-pressed")) !== "true") await rightButton.click();
    await page.locator("#keys-subtab-recordMacro").click();
    await page.locator("button.macro-new").click();
    const dialog = page.locator("dialog.macro-dialog[open]");
    await dialog.locator(".macro-naming-input").fill("Keys");
    await dialog.locator(".macro-naming-input").press("Enter");
    await dialog.locator(".macro-mode-card").first().click();
    const record = dialog.locator("button.macro-record");
    await record.click();
    await eventually(async () => (await record.getAttribute("aria-pressed")) === "true", "recording");
    await page.keyboard.press("x");
    await eventually(async () => (await dialog.locator(".macro-cell").count()) === 3, "key down, delay, key up");
    await page.keyboard.press("Escape");
    await eventually(async () => (await record.getAttribute("aria-pressed")) === "false", "the recording to stop");

    // Three events, twelve controls, one Tab stop; the record button keeps its own.
    const stops = await tabStops(() => page.keyboard.press("Tab"), run);
    assert.equal(stops.filter((s) => s.zone === "macro-events").length, 1, JSON.stringify(stops));
    assert.equal(await dialog.locator(".macro-events [tabindex='0']").count(), 1);
    const recordText = (await record.textContent()).trim();
    assert.ok(stops.some((s) => s.text === recordText), JSON.stringify(stops));

    await dialog.locator(".macro-events [tabindex='0']").focus();
    const steps = [
      ["Home", "0:before"],
      ["ArrowRight", "0:box"],
      ["ArrowRight", "0:delete"],
      ["ArrowRight", "0:after"],
      ["ArrowRight", "1:before"],
      ["ArrowLeft", "0:after"],
      ["End", "2:after"],
      ["ArrowLeft", "2:delete"],
      ["ArrowDown", "2:after"],
    ];
    for (const [key, want] of steps) {
      await page.keyboard.press(key);
      assert.equal(await run(FOCUSED_EVENT_CONTROL), want, `after ${key}`);
    }
    // Up and Down on a key box still turn its event; the focus stays on it.
    const firstKey = dialog.locator(".macro-cell").first().locator(".macro-key-box");
    await firstKey.focus();
    await page.keyboard.press("ArrowUp");
    await eventually(async () => (await firstKey.getAttribute("aria-label")).endsWith("↑"), "the event turned to a release");
    assert.equal(await run(FOCUSED_EVENT_CONTROL), "0:box");
    // The focused control is the list's one stop, and the focus shows the event's controls.
    assert.equal(await dialog.locator(".macro-events [tabindex='0']").evaluate((element) => element === document.activeElement), true);
    await page.keyboard.press("ArrowRight");
    assert.equal(await dialog.locator(".macro-cell").first().locator(".macro-delete").evaluate((element) => getComputedStyle(element).opacity), "1");
    await screenshot(page, "keyboard-macro-events-focus");

    await page.keyboard.press("Escape");
    await page.locator("dialog.macro-exit-question[open] .macro-direct-exit").click();
    await eventually(async () => (await dialog.count()) === 0, "the dialog to close");
  });
});

// The keyboard palette's filter field and its "press a key" row in Chromium against
// `kt508wx --serve --simulate`: typing narrows the rows, Enter assigns the only row left, and
// the pressed key is assigned through its row; each assignment checked on the wire log.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, closeAll, eventually, openDevicePage, openHome, screenshot, settled, startProgramAndBrowser } from "./harness.mjs";

// A write-bindings frame (report id 240, command 9) carries slot s at bytes 8 + 4s.
const isBindingsWrite = (line) => line.startsWith("f009");
const slotOf = (line, slot) => {
  const at = 2 * (8 + 4 * slot);
  return [0, 1, 2, 3].map((i) => parseInt(line.slice(at + 2 * i, at + 2 * i + 2), 16));
};
// The right button's slot; keyboard bindings are type 16 with the key's code third.
const RIGHT = 1;
const keyBinding = (code) => [16, 0, code, 0];

let server;
let browser;
let page;

before(async () => ({ server, browser, page } = await startProgramAndBrowser()));

after(() => closeAll(browser, server));

const field = () => page.locator(".palette-filter-field");
const rows = () => page.locator(".sub-tab-panel .palette-rows .palette-row");
const pressKey = () => page.locator(".palette-press-key-row");
const rightLabel = () => page.locator(`.callout[data-position="${RIGHT}"] .callout-label`);

// The bindings the next write sends for the right button, once it is on the wire.
async function writtenRightButton(from, what) {
  const line = await eventually(() => server.wire().slice(from).filter(isBindingsWrite).at(-1), what);
  return slotOf(line, RIGHT);
}

describe("keyboard palette filter (zh_CN)", () => {
  test("typing narrows the rows; Enter assigns the only row left", async () => {
    await openHome(page, server);
    await openDevicePage(page);
    await page.locator(`.callout[data-position="${RIGHT}"] .callout-box`).click();
    await page.locator("#keys-subtab-keyboardKey").click();
    await field().waitFor();
    await animationsEnded(page);
    const all = await rows().count();
    assert.ok(all >= 100, `the keyboard palette lists its keys (${all})`);
    assert.equal(await field().getAttribute("placeholder"), "筛选按键");

    const cases = [
      // typed, rows left (their names), or none
      { typed: "f1", names: ["F1", "F10", "F11", "F12"] },
      { typed: "NUM ENTER", names: ["Num Enter"] },
      { typed: "zzz", names: [] },
    ];
    for (const { typed, names } of cases) {
      await field().fill(typed);
      await eventually(async () => (await rows().count()) === names.length, `the rows for "${typed}"`);
      assert.deepEqual(await rows().allTextContents(), names, typed);
      assert.equal(await pressKey().count(), 0, "the press-a-key row waits for an empty filter");
    }
    assert.equal(await page.locator(".palette-filter-none").textContent(), "没有匹配的按键");
    await screenshot(page, "palette-zh_CN-filter-none");

    // Enter with several rows left assigns nothing.
    await field().fill("f1");
    const before = server.wire().length;
    await field().press("Enter");
    await settled(page, server);
    assert.deepEqual(server.wire().slice(before).filter(isBindingsWrite), []);

    await field().fill("f5");
    await eventually(async () => (await rows().count()) === 1, "one row");
    await screenshot(page, "palette-zh_CN-filter-one");
    const from = server.wire().length;
    await field().press("Enter");
    assert.deepEqual(await writtenRightButton(from, "the F5 binding"), keyBinding(62));
    await eventually(async () => (await rightLabel().textContent()) === "F5", "the callout's label");
    assert.ok(await rows().first().evaluate((row) => row.classList.contains("highlighted")), "the assigned row is highlighted");

    // Emptied, the filter shows every row again and the press-a-key row first.
    await field().fill("");
    await eventually(async () => (await rows().count()) === all, "every row again");
    assert.equal(await pressKey().textContent(), "按下要分配的按键");
  });

  test("the press-a-key row assigns the next key pressed, Escape and Tab included", async () => {
    for (const [key, code] of [
      ["b", 5],
      ["Escape", 41],
      ["Tab", 43],
      ["Shift", 225],
    ]) {
      await pressKey().focus();
      await page.keyboard.press("Enter");
      await eventually(async () => (await pressKey().getAttribute("aria-pressed")) === "true", `waiting before ${key}`);
      assert.equal(await pressKey().textContent(), "请按下一个按键或组合键...");
      const from = server.wire().length;
      await page.keyboard.press(key);
      assert.deepEqual(await writtenRightButton(from, `the binding of ${key}`), keyBinding(code), key);
      assert.equal(await pressKey().getAttribute("aria-pressed"), "false");
    }
    assert.equal(await page.locator("dialog[open]").count(), 0, "Escape was the key, nothing else");

    // A key the palette has no row for assigns nothing and says so.
    await pressKey().click();
    await eventually(async () => (await pressKey().getAttribute("aria-pressed")) === "true", "waiting");
    await screenshot(page, "palette-zh_CN-press-key");
    const from = server.wire().length;
    await page.keyboard.press("AudioVolumeMute");
    await page.locator(".palette-press-key-missing", { hasText: "列表中没有这个按键" }).waitFor();
    await settled(page, server);
    assert.deepEqual(server.wire().slice(from).filter(isBindingsWrite), []);

    // A click elsewhere ends the wait without a change.
    await pressKey().click();
    await eventually(async () => (await pressKey().getAttribute("aria-pressed")) === "true", "waiting");
    await page.locator(".palette-tip").click();
    await eventually(async () => (await pressKey().getAttribute("aria-pressed")) === "false", "the wait to end");
    const after = server.wire().length;
    await page.keyboard.press("c");
    await settled(page, server);
    assert.deepEqual(server.wire().slice(after).filter(isBindingsWrite), []);
    assert.deepEqual(browser.errors, []);
  });
});

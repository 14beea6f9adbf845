// Keys as the user's keyboard has them, in Chromium against `kt508wx --serve --simulate`: the
// "press a key" row captures a shortcut whole, the "Key labels" setting relabels the palette
// (the binding sent stays the same key), and the macro editor's key boxes and "Insert text"
// follow the layout. Each assignment is checked on the wire log.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, settled, startProgramAndBrowser } from "./harness.mjs";

// A write-bindings frame (report id 240, command 9) carries slot s at bytes 8 + 4s.
const isBindingsWrite = (line) => line.startsWith("f009");
const slotOf = (line, slot) => {
  const at = 2 * (8 + 4 * slot);
  return [0, 1, 2, 3].map((i) => parseInt(line.slice(at + 2 * i, at + 2 * i + 2), 16));
};
const RIGHT = 1;

let server;
let browser;
let page;

before(async () => ({ server, browser, page } = await startProgramAndBrowser()));

after(() => closeAll(browser, server));

const pressKey = () => page.locator(".palette-press-key-row");
const field = () => page.locator(".palette-filter-field");
const rows = () => page.locator(".sub-tab-panel .palette-rows .palette-row");
const rightLabel = () => page.locator(`.callout[data-position="${RIGHT}"] .callout-label`);
const dialog = () => page.locator("dialog.macro-dialog[open]");
const cells = () => dialog().locator(".macro-cell");

async function writtenRightButton(from, what) {
  const line = await eventually(() => server.wire().slice(from).filter(isBindingsWrite).at(-1), what);
  return slotOf(line, RIGHT);
}

async function keyboardPalette() {
  await page.locator("#tab-mousekey").click();
  const right = page.locator(`.callout[data-position="${RIGHT}"] .callout-box`);
  if ((await right.getAttribute("aria-pressed")) !== "true") await right.click();
  await page.locator("#keys-subtab-keyboardKey").click();
  await field().waitFor();
  await animationsEnded(page);
}

async function chooseKeyLabels(name) {
  await page.locator("#tab-mousesetting").click();
  const select = page.locator(".key-labels-select");
  await select.waitFor();
  await select.selectOption(name);
  await eventually(async () => (await select.inputValue()) === name, `the key labels ${name}`);
}

// What the macro editor shows, as "label↓" / "label↑" for keys and the delay's text.
async function shownEvents() {
  return cells().evaluateAll((list) =>
    list.map((cell) => {
      const key = cell.querySelector(".macro-key-box");
      const down = cell.querySelector(".macro-arrow.down")?.getAttribute("src")?.includes("_fill");
      if (key) return `${key.textContent}${down ? "↓" : "↑"}`;
      return cell.querySelector(".macro-delay-text")?.textContent ?? "?";
    }),
  );
}

describe("keys as the keyboard has them (en_US)", () => {
  test("the press-a-key row captures a shortcut whole, and a modifier pressed alone", async () => {
    await openHome(page, server);
    await chooseLanguage(page, "English");
    await openDevicePage(page);
    await keyboardPalette();
    const cases = [
      { keys: ["Control", "Shift", "KeyK"], binding: [16, 3, 14, 0], label: "CTRL+SHIFT+K" },
      { keys: ["Alt", "F4"], binding: [16, 4, 61, 0], label: "Alt + F4" },
      { keys: ["Shift"], binding: [16, 0, 225, 0], label: "Left Shift" },
    ];
    for (const { keys, binding, label } of cases) {
      await pressKey().focus();
      await page.keyboard.press("Enter");
      await eventually(async () => (await pressKey().getAttribute("aria-pressed")) === "true", `waiting before ${keys}`);
      const from = server.wire().length;
      for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
      if (keys.length > 1) {
        // The modifiers held so far are no key of their own: nothing is assigned yet.
        await settled(page, server);
        assert.deepEqual(server.wire().slice(from).filter(isBindingsWrite), [], `${keys} before its last key`);
        assert.equal(await pressKey().getAttribute("aria-pressed"), "true");
      }
      await page.keyboard.press(keys.at(-1));
      for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
      assert.deepEqual(await writtenRightButton(from, `the binding of ${keys}`), binding, keys.join("+"));
      await eventually(async () => (await rightLabel().textContent()) === label, `the callout's ${label}`);
      assert.equal(await pressKey().getAttribute("aria-pressed"), "false");
      await settled(page, server);
      assert.equal(server.wire().slice(from).filter(isBindingsWrite).length, 1, "one write for the whole shortcut");
    }
    await screenshot(page, "layout-en_US-shortcut");
  });

  test("under German labels the palette shows Z on the key the mouse knows as Y, and sends the same key", async () => {
    const chooseByFilter = async (typed) => {
      await field().fill(typed);
      await eventually(async () => (await rows().count()) === 1, `one row for "${typed}"`);
      const from = server.wire().length;
      await field().press("Enter");
      return writtenRightButton(from, `the binding of "${typed}"`);
    };
    const underUs = await chooseByFilter("y");
    await chooseKeyLabels("de");
    await animationsEnded(page);
    await screenshot(page, "layout-en_US-key-labels");
    await keyboardPalette();
    await field().fill("z");
    await eventually(async () => (await rows().allTextContents()).join(",") === "Z", "the key labelled Z");
    const underDe = await chooseByFilter("z");
    assert.deepEqual(underDe, underUs, "the key typed as Z under de is the one US calls Y");
    assert.deepEqual(underDe, [16, 0, 28, 0]);
    await eventually(async () => (await rightLabel().textContent()) === "Z", "the callout's label under de");
    await field().fill("");
    await screenshot(page, "layout-en_US-palette-de");
  });

  test("a macro's key box edits its pair, and Insert text types under the layout", async () => {
    await page.getByRole("tab", { name: "Macro", exact: true }).click();
    await page.locator("button.macro-new").click();
    const naming = dialog().locator(".macro-naming-input");
    await naming.fill("typed");
    await naming.press("Enter");
    await dialog().locator(".macro-mode-card").first().click();
    const text = dialog().locator(".macro-insert-text-field");
    await text.waitFor();
    const memory = dialog().locator(".macro-dialog-memory");
    const memoryBefore = await memory.textContent();

    // Under de, "Zé" is Shift+Y, then the acute dead key and E.
    await text.fill("Zé");
    await text.press("Enter");
    await eventually(async () => (await cells().count()) === 15, "the typed events");
    assert.deepEqual(await shownEvents(), ["SHIFT↓", "50ms", "Z↓", "50ms", "Z↑", "50ms", "SHIFT↑", "50ms", "´↓", "50ms", "´↑", "50ms", "E↓", "50ms", "E↑"]);
    assert.notEqual(await memory.textContent(), memoryBefore, "the memory line counts them before saving");
    assert.equal(await text.inputValue(), "");

    // A character de cannot type is named, and nothing is inserted.
    await text.fill("日");
    await dialog().locator(".macro-insert-text-button").click();
    await dialog().locator(".macro-insert-text-refused", { hasText: "cannot type “日”" }).waitFor();
    assert.equal(await cells().count(), 15);
    await screenshot(page, "layout-en_US-insert-text");

    // Ctrl+Q into the Z press: the pair becomes the Q key, Ctrl goes around it.
    await cells().nth(2).locator(".macro-key-box").click();
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyQ");
    await page.keyboard.up("Control");
    await eventually(async () => (await shownEvents())[2] === "CTRL↓", "Ctrl before the pair");
    assert.deepEqual((await shownEvents()).slice(0, 11), ["SHIFT↓", "50ms", "CTRL↓", "50ms", "Q↓", "50ms", "Q↑", "50ms", "CTRL↑", "50ms", "SHIFT↑"]);
    assert.deepEqual(browser.errors, []);
  });
});

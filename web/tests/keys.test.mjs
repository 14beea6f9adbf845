// The button assignment tab in Chromium against `kt508wx --serve --simulate`: callouts,
// selection, the palettes, assignment by click, by keyboard and by drag-and-drop, the left
// button's refusal, the restore menu and restore-all, each checked on the simulated mouse's
// wire log.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, closeAll, eventually, screenshot, settled, startProgramAndBrowser } from "./harness.mjs";

// A write-bindings frame (report id 240, command 9) carries slot s at bytes 8 + 4s.
const isBindingsWrite = (line) => line.startsWith("f009");
const slotOf = (line, slot) => {
  const at = 2 * (8 + 4 * slot);
  return [0, 1, 2, 3].map((i) => parseInt(line.slice(at + 2 * i, at + 2 * i + 2), 16));
};
const FACTORY = [
  [32, 1, 0, 0],
  [32, 2, 0, 0],
  [32, 4, 0, 0],
  [32, 8, 0, 0],
  [32, 16, 0, 0],
];

let server;
let browser;
let page;

before(async () => ({ server, browser, page } = await startProgramAndBrowser()));

after(() => closeAll(browser, server));

const callout = (position) => page.locator(`.callout[data-position="${position}"] .callout-box`);
const panel = () => page.locator(".function-panel");
const notices = () => page.locator(".notice .notice-title");
const row = (name) => page.locator(".sub-tab-panel .palette-row", { hasText: name });
// Frames sent since `from` (an index into the wire log).
const sentSince = (from) => server.wire().slice(from);
const lastBindingsWrite = (from) => sentSince(from).filter(isBindingsWrite).at(-1);

async function waitForEntrances() {
  await animationsEnded(page);
}

async function openDevicePage() {
  await page.goto(server.startUrl);
  await page.locator(".device-card").first().waitFor();
  await page.locator(".device-card").first().click();
  await page.locator(".key-setting").waitFor();
  await waitForEntrances();
}

async function selectButton(position) {
  await callout(position).click();
  await eventually(async () => (await callout(position).getAttribute("aria-pressed")) === "true", `button ${position} selected`);
  await panel().waitFor();
}

async function expectNotice(text) {
  await eventually(async () => (await notices().allTextContents()).includes(text), `the notice "${text}"`);
}

describe("button assignment", () => {
  test("first start in zh_CN: five callouts at their defaults, nothing to restore", async () => {
    await page.goto(server.startUrl);
    const add = page.locator("button.add-device");
    await eventually(async () => (await add.getAttribute("aria-busy")) === "false", "the device list");
    await add.click();
    const dialog = page.locator("dialog.chooser-dialog[open]");
    await dialog.waitFor();
    await dialog.locator("button[type=submit]").click();
    await openDevicePage();

    assert.equal(await page.locator(".callout").count(), 5);
    // In the order they are drawn, top to bottom (the forward button's box is above the backward one's).
    assert.deepEqual(await page.locator(".callout-label").allTextContents(), ["左键", "右键", "中键", "前进", "后退"]);
    assert.equal(await page.locator(".callout-dot").count(), 5);
    assert.ok(await page.locator(".reset-all-button").isDisabled());
    assert.equal(await page.locator(".reset-all-button").textContent(), "全部恢复默认");
    // Every button at its default: hovering opens no restore menu.
    await callout(1).hover();
    assert.equal(await page.locator(".restore-menu").count(), 0);
    assert.equal(await panel().count(), 0);
    await screenshot(page, "keys-zh_CN");

    await selectButton(2);
    assert.deepEqual(await page.locator(".sub-tab").allTextContents(), ["系统按键", "键盘按键", "指令", "录制宏"]);
    await waitForEntrances();
    await screenshot(page, "keys-zh_CN-system");
    await page.locator("#keys-subtab-order").click();
    await screenshot(page, "keys-zh_CN-order");
  });

  test("the page in English", async () => {
    await page.goto(server.startUrl);
    await page.locator(".language-button").click();
    await page.locator("#language-list").getByRole("menuitemradio", { name: "English" }).click();
    await eventually(async () => (await page.locator("button.add-device").textContent()).trim() === "Add new device", "English");
    await openDevicePage();
    assert.deepEqual(await page.locator(".callout-label").allTextContents(), [
      "Left button",
      "Right button",
      "Middle button",
      "Forward",
      "Backward",
    ]);
    // The page starts without a selection, so without the function panel.
    assert.equal(await panel().count(), 0);
    await screenshot(page, "keys-en_US");
  });

  test("selecting opens the panel on its first sub-tab with every group expanded", async () => {
    await selectButton(1);
    assert.deepEqual(await page.locator(".sub-tab").allTextContents(), ["System", "Keyboard", "Instruction", "Macro"]);
    assert.equal(await page.locator(".sub-tab.selected").textContent(), "System");
    assert.equal(
      await page.locator(".palette-tip").textContent(),
      "Drag or click the system button to the target device button for allocation",
    );
    assert.deepEqual(await page.locator(".palette-group-name").allTextContents(), ["Mouse", "Edit", "Multimedia", "System"]);
    assert.equal(await page.locator(".palette-group-header[aria-expanded=false]").count(), 0);
    // The command palette offers every group, the one its file hides too.
    await page.locator("#keys-subtab-order").click();
    assert.ok((await page.locator(".palette-group-name").allTextContents()).includes("Fire key"));
    assert.equal(await row("Ctrl + Z").locator(".palette-row-desc").textContent(), "Undo");
    await waitForEntrances();
    await screenshot(page, "keys-en_US-order");
    await page.locator("#keys-subtab-keyboardKey").click();
    await screenshot(page, "keys-en_US-keyboard");
    await page.locator("#keys-subtab-systemKey").click();
  });

  test('"Scroll wheel up" on the right button writes slot 1 = 33, 56, 1, 0', async () => {
    const from = server.wire().length;
    await row("Scroll wheel up").click();
    await expectNotice("Have set：Scroll wheel up");
    await eventually(() => lastBindingsWrite(from), "the bindings frame");
    const frame = lastBindingsWrite(from);
    assert.deepEqual(slotOf(frame, 1), [33, 56, 1, 0]);
    assert.deepEqual(slotOf(frame, 0), FACTORY[0]);
    await eventually(async () => (await callout(1).locator(".callout-label").textContent()) === "Scroll wheel up", "the new label");
    assert.match(await row("Scroll wheel up").getAttribute("class"), /highlighted/);
    assert.ok(await page.locator(".reset-all-button").isEnabled());
    await screenshot(page, "keys-en_US-assigned");
  });

  test("the left button refuses a click and a drop, and nothing is sent", async () => {
    await selectButton(0);
    const from = server.wire().length;
    await row("Middle button").click();
    await expectNotice("Left button modification not allowed");
    await page.locator("#keys-subtab-keyboardKey").click();
    await row("F5").first().dragTo(callout(0));
    await eventually(async () => (await notices().allTextContents()).filter((t) => t === "Left button modification not allowed").length >= 2, "the second refusal");
    await settled(page, server);
    assert.deepEqual(sentSince(from), []);
    assert.equal(await callout(0).locator(".callout-label").textContent(), "Left button");
    assert.equal(await page.locator(".palette-row.highlighted").count(), 0);
  });

  test("dragging a keyboard row onto another callout assigns it there and keeps the selection", async () => {
    const from = server.wire().length;
    await row("F5").first().dragTo(callout(3));
    await expectNotice("Have set：F5");
    await eventually(() => lastBindingsWrite(from), "the bindings frame");
    assert.deepEqual(slotOf(lastBindingsWrite(from), 3), [16, 0, 62, 0]);
    assert.deepEqual(slotOf(lastBindingsWrite(from), 1), [33, 56, 1, 0]);
    assert.equal(await callout(0).getAttribute("aria-pressed"), "true");
    await eventually(async () => (await callout(3).locator(".callout-label").textContent()) === "F5", "the F5 label");
  });

  test("a drag that is not a function changes nothing", async () => {
    const from = server.wire().length;
    await callout(4).evaluate((box) => {
      const data = new DataTransfer();
      data.setData("keyCode", '{"type":16,"keyName":"x"}');
      box.dispatchEvent(new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }));
      box.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await settled(page, server);
    assert.deepEqual(sentSince(from), []);
    assert.equal(await callout(4).locator(".callout-label").textContent(), "Forward");
  });

  test("a group folds and unfolds from its header", async () => {
    await page.locator("#keys-subtab-systemKey").click();
    const header = page.locator(".palette-group-header").first();
    await header.click();
    assert.equal(await header.getAttribute("aria-expanded"), "false");
    const rows = page.locator(".palette-rows-frame").first();
    // Folded rows take no room and leave the tab order.
    await eventually(async () => (await rows.boundingBox()).height < 1, "the rows to fold");
    assert.equal(await rows.getAttribute("inert"), "");
    await header.click();
    assert.equal(await header.getAttribute("aria-expanded"), "true");
    await eventually(async () => (await rows.boundingBox()).height > 100, "the rows again");
    assert.equal(await rows.getAttribute("inert"), null);
  });

  test("from the keyboard: a callout selected with Enter, a row assigned with Enter, Escape closes the menu", async () => {
    await callout(2).focus();
    await page.keyboard.press("Enter");
    await eventually(async () => (await callout(2).getAttribute("aria-pressed")) === "true", "button 2 selected");
    const from = server.wire().length;
    await row("Mute").focus();
    await page.keyboard.press("Enter");
    await expectNotice("Have set：Mute");
    await eventually(() => lastBindingsWrite(from), "the bindings frame");
    assert.deepEqual(slotOf(lastBindingsWrite(from), 2), [48, 226, 0, 0]);
    // Focus on a callout whose button is changed opens its restore menu; Escape closes it.
    await callout(2).focus();
    await page.locator(".callout[data-position='2'] .restore-menu").waitFor();
    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".restore-menu").count(), 0);
    assert.ok(await callout(2).evaluate((element) => element === document.activeElement));
  });

  test("restoring one button from its menu clears the selection and sends its default", async () => {
    await selectButton(1);
    await callout(1).hover();
    const menu = page.locator(".callout[data-position='1'] .restore-menu");
    await menu.waitFor();
    await screenshot(page, "keys-en_US-restore-menu");
    const from = server.wire().length;
    await menu.getByRole("button", { name: "Restore defaults" }).click();
    await eventually(() => lastBindingsWrite(from), "the bindings frame");
    assert.deepEqual(slotOf(lastBindingsWrite(from), 1), FACTORY[1]);
    await eventually(async () => (await panel().count()) === 0, "the panel to close");
    assert.equal(await page.locator(".callout-box[aria-pressed=true]").count(), 0);
    // The focus stays on the callout instead of falling to the page with the menu.
    assert.ok(await callout(1).evaluate((element) => element === document.activeElement));
    await eventually(async () => (await callout(1).locator(".callout-label").textContent()) === "Right button", "the default label");
    // Back at its default: no menu any more.
    await callout(1).hover();
    assert.equal(await page.locator(".restore-menu").count(), 0);
  });

  test("restore-all asks first; Cancel, the cross and Escape change nothing; Reset restores every button", async () => {
    const button = page.locator(".reset-all-button");
    const dialog = page.locator("dialog.keys-reset-dialog[open]");
    const from = server.wire().length;
    await button.click();
    await dialog.waitFor();
    assert.equal(await dialog.locator("h2").textContent(), "Prompt");
    assert.equal(
      await dialog.locator("p").textContent(),
      "Are you sure you want to restore factory settings?This operation will clear all settings.",
    );
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Cancel");
    await screenshot(page, "keys-en_US-reset-dialog");
    await page.keyboard.press("Escape");
    await eventually(async () => (await dialog.count()) === 0, "Escape to close");
    await button.click();
    await dialog.getByRole("button", { name: "Cancel" }).first().click();
    await eventually(async () => (await dialog.count()) === 0, "Cancel to close");
    await button.click();
    await dialog.locator(".dialog-close").click();
    await eventually(async () => (await dialog.count()) === 0, "the cross to close");
    await settled(page, server);
    assert.deepEqual(sentSince(from), []);

    await button.click();
    await dialog.getByRole("button", { name: "Reset" }).click();
    await eventually(() => lastBindingsWrite(from), "the bindings frame");
    const frame = lastBindingsWrite(from);
    FACTORY.forEach((binding, slot) => assert.deepEqual(slotOf(frame, slot), binding));
    await eventually(() => button.isDisabled(), "restore-all disabled again");
    assert.deepEqual(await page.locator(".callout-label").allTextContents(), [
      "Left button",
      "Right button",
      "Middle button",
      "Forward",
      "Backward",
    ]);
    assert.deepEqual(browser.errors, []);
  });
});

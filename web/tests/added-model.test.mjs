// A model with four buttons and a third language added by data alone (the tests' extra data
// folder, KT_EXTRA_DATA, given to the program as KT508WX_EXTRA_DATA), through the page in
// Chromium: the language menu offers the added language and the page speaks it, the key tab
// draws four callouts named by the catalogue, and a binding goes out in the mouse's five-slot
// frame with the missing fifth slot at the firmware's factory binding.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, startBrowser, startServer } from "./harness.mjs";

const slotOf = (line, slot) => {
  const at = 2 * (8 + 4 * slot);
  return [0, 1, 2, 3].map((i) => parseInt(line.slice(at + 2 * i, at + 2 * i + 2), 16));
};

let server;
let browser;
let page;

before(async () => {
  assert.ok(process.env.KT_EXTRA_DATA, "KT_EXTRA_DATA names the tests' extra data folder");
  server = await startServer({ env: { KT508WX_EXTRA_DATA: process.env.KT_EXTRA_DATA } });
  browser = await startBrowser();
  page = browser.page;
});

after(() => closeAll(browser, server));

test("the added language is a choice of the menu, and the page speaks it", async () => {
  await openHome(page, server);
  await page.locator(".language-button").click();
  const names = await page.locator("#language-list [role=menuitemradio]").allTextContents();
  assert.deepEqual(
    names.map((name) => name.trim()),
    ["简体中文", "English", "[Pseudo]"],
  );
  assert.equal(await page.locator('#language-list [lang="en-XA"]').count(), 1);
  await screenshot(page, "added-language-menu");
  await page.keyboard.press("Escape");
  await chooseLanguage(page, "[Pseudo]");
  await eventually(async () => (await page.locator("button.add-device").textContent()).trim() === "[Add new device]", "the pseudo texts");
  assert.equal(await page.evaluate(() => document.documentElement.lang), "en-XA");
});

test("the four-button model: four callouts named by the catalogue, and the five-slot frame", async () => {
  await openDevicePage(page);
  await page.locator(".key-setting").waitFor();
  await eventually(async () => (await page.locator(".callout").count()) === 4, "four callouts");
  assert.equal(await page.locator(".callout-dot").count(), 4);
  assert.equal(await page.locator('.callout[data-position="3"] .callout-box').getAttribute("aria-label"), "[[Back side button]: [Backward]]");
  await animationsEnded(page);
  await screenshot(page, "added-model-keys-1550");
  await page.setViewportSize({ width: 1280, height: 720 });
  await animationsEnded(page);
  await screenshot(page, "added-model-keys-1280");
  await page.setViewportSize({ width: 1550, height: 810 });

  const from = server.wire().length;
  await page.locator('.callout[data-position="3"] .callout-box').click();
  await page.locator(".sub-tab-panel .palette-row", { hasText: "[Middle button]" }).first().click();
  const frame = await eventually(() => server.wire().slice(from).filter((line) => line.startsWith("f009")).at(-1), "the bindings frame");
  assert.deepEqual(slotOf(frame, 3), [32, 4, 0, 0]);
  assert.deepEqual(slotOf(frame, 4), [32, 16, 0, 0]);
  assert.deepEqual(slotOf(frame, 5), [33, 85, 0, 0]);
  await eventually(async () => (await page.locator('.callout[data-position="3"] .callout-label').textContent()) === "[Middle button]", "the new label");
});

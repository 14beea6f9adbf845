// The four-button model and the pseudo-language of the tests' extra data folder in the desktop
// program's own engine (WebKitGTK), as web_added-model checks them in Chromium: the added
// language chosen from the menu, four callouts, and a binding in the five-slot frame. Runs
// under Xvfb with a session bus (see tests/web/CMakeLists.txt).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { closeAll, eventually, screenshots, startServer } from "./harness.mjs";
import { startWebKit } from "./webdriver.mjs";

let server;
let browser;

before(async () => {
  assert.ok(process.env.KT_EXTRA_DATA, "KT_EXTRA_DATA names the tests' extra data folder");
  server = await startServer({ env: { KT508WX_EXTRA_DATA: process.env.KT_EXTRA_DATA } });
  browser = await startWebKit();
});

after(() => closeAll(browser, server));

const visible = (css) => browser.visible(css);
const slotOf = (line, slot) => {
  const at = 2 * (8 + 4 * slot);
  return [0, 1, 2, 3].map((i) => parseInt(line.slice(at + 2 * i, at + 2 * i + 2), 16));
};

test("the added language and the four-button model", async () => {
  await browser.navigate(server.startUrl);
  await eventually(() => visible("button.add-device[aria-busy=false]"), "the home screen", 10000);
  await browser.click(".language-button");
  await eventually(() => visible('#language-list [lang="en-XA"]'), "the added language in the menu");
  await browser.click('#language-list [lang="en-XA"]');
  await eventually(async () => (await browser.text("button.add-device")).trim() === "[Add new device]", "the pseudo texts");
  assert.equal(await browser.run("return document.documentElement.lang"), "en-XA");

  await browser.click("button.add-device");
  await eventually(() => visible("dialog.chooser-dialog[open] button[type=submit]"), "the chooser");
  await browser.click("dialog.chooser-dialog[open] button[type=submit]");
  await eventually(() => visible(".device-card"), "the card", 10000);
  await browser.click(".device-card");
  await eventually(() => visible(".key-setting .callout"), "the key tab", 10000);
  await browser.animationsEnded();
  assert.equal(await browser.count(".callout"), 4);
  writeFileSync(join(screenshots, "webkit-added-model-keys.png"), await browser.screenshot());

  const from = server.wire().length;
  await browser.click('.callout[data-position="3"] .callout-box');
  await eventually(() => visible(".sub-tab-panel .palette-row"), "the function panel");
  // The row is marked for the driver, which finds elements by selector only.
  const marked = await browser.run(
    `const row = [...document.querySelectorAll(".sub-tab-panel .palette-row")].find((r) => r.textContent.includes("[Middle button]"));
     row?.setAttribute("data-picked", ""); return !!row;`,
  );
  assert.ok(marked, "the panel has the middle button's row");
  await browser.click(".sub-tab-panel .palette-row[data-picked]");
  const frame = await eventually(() => server.wire().slice(from).filter((line) => line.startsWith("f009")).at(-1), "the bindings frame");
  assert.deepEqual(slotOf(frame, 3), [32, 4, 0, 0]);
  assert.deepEqual(slotOf(frame, 4), [32, 16, 0, 0]);
});

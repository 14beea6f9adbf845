// The main flow in the desktop program's own engine (WebKitGTK): home, granting the mouse,
// the device page, a tab, and back. Runs under Xvfb with a session bus (see
// tests/web/CMakeLists.txt).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { eventually, screenshots, startServer } from "./harness.mjs";
import { startWebKit } from "./webdriver.mjs";

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await startWebKit();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const save = async (name) => writeFileSync(join(screenshots, `webkit-${name}.png`), await browser.screenshot());
const visible = (css) => browser.run(`const e = document.querySelector(arguments[0]); return !!e && e.getClientRects().length > 0;`, css);

test("home, grant, device page, a tab, back", async () => {
  await browser.navigate(server.startUrl);
  await eventually(() => visible("button.add-device[aria-busy=false]"), "the home screen", 10000);
  assert.equal((await browser.text("button.add-device")).trim(), "添加新设备");
  assert.equal(await browser.run("return document.documentElement.lang"), "zh");
  // The particle field draws: the canvas has a backing store at the window's size.
  assert.ok(await browser.run("const c = document.querySelector('canvas.particle-background'); return c.width > 0 && c.height > 0;"));

  await browser.click("button.add-device");
  await eventually(() => visible("dialog.chooser-dialog[open] button[type=submit]"), "the chooser");
  await browser.click("dialog.chooser-dialog[open] button[type=submit]");
  await eventually(() => visible(".device-card"), "the card", 10000);
  await save("home-zh_CN");

  await browser.click(".device-card");
  await eventually(() => visible(".device-frame"), "the device page", 10000);
  // WebDriver reads no text from an element hidden before its entrance.
  await eventually(async () => (await browser.text(".back-title")) === "我的设备", "the header's title");
  assert.equal(new URL(await browser.url()).searchParams.get("productName"), "KT508WX");
  await new Promise((resolve) => setTimeout(resolve, 900));
  await save("detail-zh_CN-mousekey");

  await browser.click("#tab-mousesetting");
  await eventually(() => visible("#panel-mousesetting .factory-button"), "the other settings");
  await new Promise((resolve) => setTimeout(resolve, 900));
  assert.equal(await browser.text(".factory-button"), "恢复出厂");
  await save("detail-zh_CN-mousesetting");

  await browser.click(".back-group");
  await eventually(() => visible(".device-card"), "home again", 10000);
  assert.equal(await browser.text(".home-status"), "当前发现 1 个设备");
});

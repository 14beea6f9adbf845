// The main flow in the desktop program's own engine (WebKitGTK): home, granting the mouse,
// the device page, a tab, and back. Runs under Xvfb with a session bus (see
// tests/web/CMakeLists.txt).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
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
const visible = (css) => browser.visible(css);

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
  await browser.animationsEnded();
  await save("detail-zh_CN-mousekey");

  await browser.click("#tab-mousesetting");
  await eventually(() => visible("#panel-mousesetting .factory-button"), "the other settings");
  await browser.animationsEnded();
  assert.equal(await browser.text(".factory-button"), "恢复出厂");
  await save("detail-zh_CN-mousesetting");

  await browser.click(".back-group");
  // A page kept in the back-forward cache still has its first load's entry ("navigate"); the
  // home screen must be loaded afresh instead.
  await eventually(async () => (await browser.run("return performance.getEntriesByType('navigation')[0]?.type")) !== "navigate", "a fresh home screen", 10000);
  await eventually(() => visible(".device-card"), "home again", 10000);
  assert.equal(await browser.text(".home-status"), "当前发现 1 个设备");
});

// The button assignment tab in WebKitGTK, where drag-and-drop is where engines differ.
describe("button assignment in WebKitGTK", () => {
  const bindingsWrites = (from) => server.wire().slice(from).filter((line) => line.startsWith("f009"));
  // Slot s of a write-bindings frame sits at bytes 8 + 4s.
  const slotOf = (line, slot) => [0, 1, 2, 3].map((i) => parseInt(line.slice(2 * (8 + 4 * slot + i), 2 * (8 + 4 * slot + i) + 2), 16));
  const noticeShown = (text) =>
    browser.run("return [...document.querySelectorAll('.notice-title')].some((e) => e.textContent === arguments[0]);", text);
  const centreOf = (css) =>
    browser.run(
      "const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };",
      css,
    );
  // The first palette row showing `text`, marked so that it can be found by a selector.
  const markRow = (text) =>
    browser.run(
      "const row = [...document.querySelectorAll('.sub-tab-panel .palette-row')].find((e) => e.textContent.trim() === arguments[0]); if (!row) return false; document.querySelectorAll('[data-test-row]').forEach((e) => e.removeAttribute('data-test-row')); row.setAttribute('data-test-row', ''); row.scrollIntoView({ block: 'center' }); return true;",
      text,
    );

  test("a click assigns 滚轮向上 to the right button", async () => {
    await browser.click(".device-card");
    await eventually(() => visible(".callout[data-position='1'] .callout-box"), "the callouts", 10000);
    await browser.click(".callout[data-position='1'] .callout-box");
    await eventually(() => visible(".function-panel"), "the function panel");
    await browser.animationsEnded();
    const from = server.wire().length;
    assert.ok(await markRow("滚轮向上"));
    await browser.click("[data-test-row]");
    await eventually(() => bindingsWrites(from).length > 0, "the bindings frame");
    assert.deepEqual(slotOf(bindingsWrites(from).at(-1), 1), [33, 56, 1, 0]);
    await eventually(() => noticeShown("已设置：滚轮向上"), "the notice");
    await save("keys-zh_CN-assigned");
  });

  // WebDriver's pointer starts a real drag in WebKitGTK (the row's dragstart runs and fills the
  // drag data), but its synthesized pointer does not move GTK's drag session, so no drop
  // follows. The drop is then delivered by script with the data the real drag carried.
  test("a keyboard row dragged onto the backward button's callout", async () => {
    await browser.click("#keys-subtab-keyboardKey");
    assert.ok(await markRow("F5"));
    await browser.run(
      "window.ktDrag = null; document.addEventListener('dragstart', (e) => { window.ktDrag = { types: [...e.dataTransfer.types], data: e.dataTransfer.getData('keyCode') }; }, { once: true });",
    );
    const from = server.wire().length;
    const start = await centreOf("[data-test-row]");
    const target = await centreOf(".callout[data-position='3'] .callout-box");
    await browser.actions([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin: "viewport", x: start.x, y: start.y, duration: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", origin: "viewport", x: start.x + 20, y: start.y + 5, duration: 200 },
          { type: "pointerMove", origin: "viewport", x: target.x, y: target.y, duration: 300 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);
    const drag = await eventually(() => browser.run("return window.ktDrag;"), "the row's dragstart");
    assert.ok(drag.types.includes("keycode"), drag.types.join());
    assert.deepEqual(JSON.parse(drag.data), { type: 16, keyName: "F5", code1: 0, code2: 62, code3: 0 });

    const accepted = await browser.run(
      `const box = document.querySelector(".callout[data-position='3'] .callout-box");
       const data = new DataTransfer();
       data.setData("keyCode", arguments[0]);
       const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
       box.dispatchEvent(over);
       box.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
       return over.defaultPrevented;`,
      drag.data,
    );
    assert.ok(accepted, "the callout accepts the drag");
    await eventually(() => bindingsWrites(from).length > 0, "the bindings frame of the drop");
    assert.deepEqual(slotOf(bindingsWrites(from).at(-1), 3), [16, 0, 62, 0]);
    await eventually(() => noticeShown("已设置：F5"), "the notice");
    // A drop leaves the selection on the right button.
    assert.equal(await browser.run("return document.querySelector('.callout[data-position=\"1\"] .callout-box').getAttribute('aria-pressed')"), "true");
    await browser.animationsEnded();
    await save("keys-zh_CN-dropped");
  });
});

// MiniBrowser keeps pages in its back-forward cache (the desktop window does not): the home
// screen that the history step returns to must list what is connected now.
test("unplugging the mouse on its page returns home with none listed", async () => {
  await eventually(() => visible(".device-frame"), "the device page");
  server.control("unplug");
  await eventually(async () => (await browser.run("return location.pathname")) === "/", "the home screen", 10000);
  const status = () => browser.run("return document.querySelector('.home-status')?.textContent ?? null");
  await eventually(async () => (await status()) === "当前发现 0 个设备", "the empty list", 10000);
  assert.equal(await browser.run("return document.querySelectorAll('.device-card').length"), 0);
});

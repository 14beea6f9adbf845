// The main flow in the desktop program's own engine (WebKitGTK): home, granting the mouse,
// the device page, a tab, and back; the profile menu by keyboard; every dialog, each saved as
// a screenshot (webkit-dialog-*.png). Runs under Xvfb with a session bus (see
// tests/web/CMakeLists.txt).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { closeAll, eventually, screenshots, startServer } from "./harness.mjs";
import { checkKeyTabStops, tabStops } from "./tab-stops.mjs";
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

test("home, grant, device page, a tab, back", async () => {
  await browser.navigate(server.startUrl);
  await eventually(() => visible("button.add-device[aria-busy=false]"), "the home screen", 10000);
  assert.equal((await browser.text("button.add-device")).trim(), "添加新设备");
  assert.equal(await browser.run("return document.documentElement.lang"), "zh");
  // The particle field draws: the canvas has a backing store at the window's size.
  assert.ok(await browser.run("const c = document.querySelector('canvas.particle-background'); return c.width > 0 && c.height > 0;"));

  await browser.click("button.add-device");
  await eventually(() => visible("dialog.chooser-dialog[open] button[type=submit]"), "the chooser");
  await browser.animationsEnded();
  await save("dialog-zh_CN-chooser");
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

// Run before the drag below: GTK's drag session that WebDriver's pointer starts and never ends
// keeps the window's keyboard focus.
describe("dialogs and the profile menu in WebKitGTK", () => {
  const shown = async (css, what) => {
    await eventually(() => visible(css), what);
    await browser.animationsEnded();
  };
  const closed = (css, what) => eventually(async () => !(await visible(css)), what);
  const focusedText = () => browser.run("return document.activeElement?.textContent?.trim() ?? null");
  const typeInto = (css, value) =>
    browser.run("const field = document.querySelector(arguments[0]); field.value = arguments[1]; field.dispatchEvent(new Event('input', { bubbles: true }));", css, value);

  test("Reset to default and the macro dialogs, whose backdrop hides the page", async () => {
    await browser.click(".device-card");
    await eventually(() => visible(".callout[data-position='1'] .callout-box"), "the callouts", 10000);
    await browser.click(".callout[data-position='1'] .callout-box");
    await shown(".function-panel .palette-row", "the function panel");
    // A changed button, so that Reset to default can be used.
    await browser.run("document.querySelector('.sub-tab-panel .palette-row').click();");
    await eventually(async () => !(await browser.run("return document.querySelector('.reset-all-button').disabled")), "a changed button");
    await browser.click(".reset-all-button");
    await shown("dialog.keys-reset-dialog[open]", "the reset dialog");
    await save("dialog-zh_CN-reset-all");
    await browser.click("dialog.keys-reset-dialog[open] .keys-dialog-reset");
    await closed("dialog.keys-reset-dialog[open]", "the reset dialog to close");
    // The reset clears the selection; a click before that reached the page would clear the
    // selection it had just made (and the function panel with it).
    const pressed = () => browser.run("return document.querySelector(\".callout[data-position='1'] .callout-box\").getAttribute('aria-pressed')");
    await eventually(async () => (await pressed()) === "false", "the reset to clear the selection");
    await browser.click(".callout[data-position='1'] .callout-box");
    await eventually(async () => (await pressed()) === "true", "the right button selected");
    await shown(".function-panel", "the function panel");

    await browser.click("#keys-subtab-recordMacro");
    await shown("button.macro-new", "the macro panel");
    await browser.click("button.macro-new");
    await shown("dialog.macro-dialog[open] .macro-naming-input", "the naming step");
    // Opaque: WebKitGTK without compositing draws no blur, so the page would show through.
    assert.match(await browser.run("return getComputedStyle(document.querySelector('dialog.macro-dialog[open]')).backgroundColor"), /^rgb\(/);
    await save("dialog-zh_CN-macro-name");
    await typeInto(".macro-naming-input", "WebKit");
    await browser.run(`document.querySelector(".macro-naming").requestSubmit();`);
    await shown("dialog.macro-dialog[open] .macro-mode-card", "the mode step");
    await save("dialog-zh_CN-macro-mode");
    await browser.click("dialog.macro-dialog[open] .macro-mode-card");
    await shown("dialog.macro-dialog[open] .macro-record", "the editor");
    await save("dialog-zh_CN-macro-editor");
    await browser.click("dialog.macro-dialog[open] .macro-exit");
    await eventually(async () => (await visible("dialog.macro-exit-question[open]")) || !(await visible("dialog.macro-dialog[open]")), "the question or the end");
    if (await visible("dialog.macro-exit-question[open]")) {
      await browser.animationsEnded();
      await save("dialog-zh_CN-macro-exit-question");
      await browser.click("dialog.macro-exit-question[open] .macro-direct-exit");
    }
    await closed("dialog.macro-dialog[open]", "the macro dialog to close");
  });

  test("a profile's menu by Tab and by the arrows; Escape closes it and gives the focus back", async () => {
    await browser.click(".profile-create");
    await shown("dialog.create-dialog[open]", "the create dialog");
    await typeInto("dialog.create-dialog[open] input", "WebKit");
    await save("dialog-zh_CN-profile-create");
    await browser.click("dialog.create-dialog[open] button[type=submit]");
    await eventually(async () => (await browser.count(".profile-row")) === 2, "the new profile");
    // The list is drawn again once the mouse has the new profile.
    await eventually(async () => (await browser.count(".profile-list[aria-busy=true], .profile-loading")) === 0, "the switch to end", 10000);
    await browser.animationsEnded();

    const more = ".profile-row:nth-child(2) .profile-more-button";
    const menuShown = () => browser.run("return getComputedStyle(document.querySelector('.profile-row:nth-child(2) .profile-menu')).display !== 'none'");
    const focusMore = async () =>
      assert.ok(await browser.run("const b = document.querySelector(arguments[0]); b.focus(); return document.activeElement === b;", more), "\"...\" has the focus");
    await focusMore();
    const reached = [];
    for (let i = 0; i < 4; i++) {
      await browser.press(KEYS.tab);
      reached.push(await focusedText());
    }
    assert.deepEqual(reached, ["重命名", "导出", "应用程序…", "删除"]);

    await focusMore();
    const moved = [];
    for (const key of [KEYS.down, KEYS.down, KEYS.up, KEYS.end, KEYS.down]) {
      await browser.press(key);
      moved.push(await focusedText());
    }
    assert.deepEqual(moved, ["重命名", "导出", "重命名", "删除", "重命名"]);
    assert.ok(await menuShown());
    await save("profile-menu-zh_CN-keyboard");
    await browser.press(KEYS.escape);
    assert.equal(await menuShown(), false, "Escape closes the menu");
    assert.ok(await browser.run("return document.activeElement === document.querySelector(arguments[0]);", more), "the focus is back on \"...\"");

    // Enter on "..." opens it on its first item; the rename and delete dialogs from there.
    await browser.press(KEYS.enter);
    assert.equal(await focusedText(), "重命名");
    await browser.press(KEYS.enter);
    await shown("dialog[open]:has(#rename-title)", "the rename dialog");
    await save("dialog-zh_CN-profile-rename");
    await browser.press(KEYS.escape);
    await closed("dialog[open]:has(#rename-title)", "Escape to close it");
    // The applications the profile follows: one typed into the dialog's field.
    await focusMore();
    await browser.press(KEYS.end, KEYS.up, KEYS.enter);
    await shown("dialog.apps-dialog[open]", "the applications dialog");
    await browser.press(..."steam", KEYS.enter);
    await eventually(async () => (await browser.count(".apps-named-row")) === 1, "steam named");
    await eventually(async () => (await browser.count(".profile-row:nth-child(2) .profile-apps-mark")) === 1, "the list's mark");
    await save("dialog-zh_CN-profile-apps");
    await browser.press(KEYS.escape);
    await closed("dialog.apps-dialog[open]", "Escape to close it");
    await focusMore();
    await browser.press(KEYS.up, KEYS.enter);
    await shown("dialog[open]:has(#delete-title)", "the delete dialog");
    await save("dialog-zh_CN-profile-delete");
    await browser.click("dialog[open]:has(#delete-title) .button-danger");
    await eventually(async () => (await browser.count(".profile-row")) === 1, "the profile to go");
  });

  test("the factory reset's question", async () => {
    await browser.click("#tab-mousesetting");
    await browser.click(".factory-button");
    await shown("dialog.confirm-dialog[open]", "the question");
    await save("dialog-zh_CN-factory-reset");
    await browser.press(KEYS.escape);
    await closed("dialog.confirm-dialog[open]", "Escape to close it");
  });

  test("the History brings the deleted profile back after its question", async () => {
    await eventually(() => visible(".history-row .history-restore"), "the delete's entry");
    assert.match(await browser.text(".history-row .history-text"), /^删除配置 /);
    await browser.click(".history-row .history-restore");
    await shown("dialog.history-dialog[open]", "the question");
    await save("dialog-zh_CN-history-restore");
    await browser.click("dialog.history-dialog[open] .button-danger");
    await closed("dialog.history-dialog[open]", "the restore to end");
    await eventually(async () => (await browser.count(".profile-row")) === 2, "the profile to come back");
    // Home afresh for the tests that follow.
    await browser.navigate(server.startUrl);
    await eventually(() => visible(".device-card"), "home again", 10000);
    await browser.animationsEnded();
  });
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

  // The same walk as in Chromium (keyboard.test.mjs), with the keys WebKitGTK receives.
  test("the key tab's Tab stops: one per palette, callouts top to bottom, then the panel", async () => {
    const stops = await tabStops(() => browser.press(KEYS.tab), (source) => browser.run(`return ${source};`));
    checkKeyTabStops(stops);
    // Inside the palette the arrows move the focus, Tab does not go through its rows.
    const focusedText = () => browser.run("return document.activeElement?.textContent?.trim() ?? null");
    await browser.run("document.querySelector('.palette-scroll [tabindex=\"0\"]').focus();");
    const first = await focusedText();
    await browser.press(KEYS.down);
    assert.notEqual(await focusedText(), first);
    await browser.press(KEYS.home);
    assert.equal(await focusedText(), await browser.run("return document.querySelector('.palette-scroll .palette-group-header').textContent.trim();"));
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

  test("a silent mouse: the assignment goes out, the page says it did not reach the mouse, the callout shows the mouse's", async () => {
    const label = () => browser.text(".callout[data-position='4'] .callout-label");
    const forward = await label();
    server.control("silent on");
    await server.sync();
    await browser.click(".callout[data-position='4'] .callout-box");
    await eventually(async () => (await browser.run("return document.querySelector('.callout[data-position=\"4\"] .callout-box').getAttribute('aria-pressed')")) === "true", "the forward button selected");
    assert.ok(await markRow("F6"));
    const from = server.wire().length;
    await browser.click("[data-test-row]");
    await eventually(() => noticeShown("未应用到鼠标"), "the notice of the write the mouse did not take", 10000);
    assert.match(await browser.text(".notice-error .notice-description"), /^按键设置“F6”未能送达鼠标。/);
    assert.ok(bindingsWrites(from).length > 0, "the bindings frame went out");
    await eventually(async () => (await label()) === forward, "the callout to show what the mouse holds");
    await save("keys-zh_CN-not-applied");
    server.control("silent off");
    await server.sync();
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

// A mouse this user may not open, in the desktop's engine: the home screen says so, the card
// leads to the word and nowhere else, its page by address shows nothing of the mouse, and the
// rule applied (udev's change event) connects the open page without a restart.
test("a mouse that cannot be opened: the word on the home screen and on its page, until the rule applies", async () => {
  server.control("deny-open on");
  server.control("plug");
  await eventually(() => visible(".home .access-denied"), "the word on the home screen", 10000);
  await eventually(async () => (await browser.text(".home .access-denied h2")) === "无法打开 KT508WX", "its title");
  assert.equal(await browser.text(".device-card .device-card-denied"), "无法打开");
  assert.equal(await browser.count(".device-card .battery-badge"), 0);
  await browser.click(".device-card");
  await eventually(() => browser.run("return document.activeElement?.classList.contains('access-denied') ?? false"), "the word to take the focus");
  assert.equal(await browser.run("return location.pathname"), "/");
  await save("permission-home-zh_CN");

  await browser.navigate(new URL("/detail/?productName=KT508WX", await browser.url()).href);
  await eventually(() => visible(".denied-frame .access-denied"), "the word on the device page", 10000);
  for (const css of [".online-dot", ".connection-badge", ".tab-bar", ".profile-row"]) assert.equal(await browser.count(css), 0, `no ${css}`);
  await browser.animationsEnded();
  await save("permission-detail-zh_CN");

  server.control("deny-open off");
  await eventually(() => visible(".device-frame .tab-bar"), "the page to connect", 10000);
  await eventually(() => visible(".profile-row"), "the profiles", 10000);
  assert.equal(await browser.count(".access-denied"), 0);
});

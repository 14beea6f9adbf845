// The macro library panel, its dialogs and the macro editor in Chromium against
// `kt508wx --serve --simulate`, checked on the simulated mouse's wire log: recording, saving
// with its upload, deleting with the bindings kept in step, the 32-macro limit and the memory
// limit, recording that always lets go of the keyboard, and screenshots in both languages.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { animationsEnded, closeAll, eventually, executable, screenshot, settled, startBrowser, startServer } from "./harness.mjs";

const MACRO_BINDING = 0x70;
const hex = (bytes) => bytes.map((b) => b.toString(16).padStart(2, "0")).join("");
const frameBytes = (line) => line.match(/../g).map((pair) => Number.parseInt(pair, 16));
const commandOf = (line) => line.slice(0, 4);
// The four bytes of binding slot `slot` of a write-bindings frame (slots from byte 8).
const slotOf = (line, slot) => frameBytes(line).slice(8 + 4 * slot, 12 + 4 * slot);

// A write-bindings frame whose middle button (slot 2) names macro 2 in mode 2; the others keep
// their mouse buttons.
function bindingsFrame() {
  const frame = new Array(64).fill(0);
  frame.splice(0, 5, 0xf0, 0x09, 0xa5, 0x22, 0x2c);
  const slots = [
    [0x20, 1, 0, 0],
    [0x20, 2, 0, 0],
    [MACRO_BINDING, 2, 0, 2],
    [0x20, 8, 0, 0],
    [0x20, 16, 0, 0],
  ];
  slots.forEach((slot, s) => frame.splice(8 + 4 * s, 4, ...slot));
  return hex(frame);
}

let server;
let browser;
let page;
let folder;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), "kt-mac-"));
  const dataDir = join(folder, "data");
  // The mouse starts with its middle button on the third macro, which the tests create.
  execFileSync(executable, ["send", bindingsFrame(), "--simulate", "--data-dir", dataDir], { stdio: "ignore" });
  server = await startServer({ dataDir });
  browser = await startBrowser();
  page = browser.page;
});

after(async () => {
  await closeAll(browser, server);
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const dialog = () => page.locator("dialog.macro-dialog[open]");
const rows = () => page.locator(".macro-row");
const cells = () => dialog().locator(".macro-cell");
const newMacro = () => page.locator("button.macro-new");
const recordButton = () => dialog().locator("button.macro-record");

// What the editor shows: "key:<label>:<down|up>", "delay:<text>", "mouse:<down|up>".
async function shownEvents() {
  return cells().evaluateAll((list) =>
    list.map((cell) => {
      const key = cell.querySelector(".macro-key-box");
      const down = cell.querySelector(".macro-arrow.down")?.getAttribute("src")?.includes("_fill") ? "down" : "up";
      if (key) return `key:${key.textContent}:${down}`;
      if (cell.querySelector(".macro-mouse-box")) return `mouse:${down}`;
      return `delay:${cell.querySelector(".macro-delay-text")?.textContent ?? "editing"}`;
    }),
  );
}

async function openDevicePage() {
  await page.goto(server.startUrl);
  await eventually(async () => (await page.locator("button.add-device").getAttribute("aria-busy")) === "false", "the device list");
  if ((await page.locator(".device-card").count()) === 0) {
    await page.locator("button.add-device").click();
    await page.locator("dialog.chooser-dialog[open] button[type=submit]").click();
  }
  await page.locator(".device-card").first().click();
  await page.locator(".device-frame").waitFor();
  await eventually(() => server.wire().some((line) => commandOf(line) === "f008"), "the bindings read", 10000);
}

// The macro panel: the fourth sub-tab of the key remapping tab's function panel, which shows
// while a button is selected (the right button here).
async function openMacroPanel(title) {
  const rightButton = page.locator('.callout[data-position="1"] .callout-box');
  if ((await rightButton.getAttribute("aria-pressed")) !== "true") await rightButton.click();
  const subTab = page.getByRole("tab", { name: title, exact: true });
  await subTab.click();
  await newMacro().waitFor();
  await animationsEnded(page);
}

async function waitForUploadEnd() {
  await eventually(async () => (await page.locator(".macro-upload").count()) === 0, "the upload to end", 10000);
}

// Create dialog up to the editor: name, then the first mode card (mode 2).
async function createUpToEditor(name) {
  await newMacro().click();
  const naming = dialog().locator(".macro-naming-input");
  await naming.waitFor();
  await naming.fill(name);
  await naming.press("Enter");
  await dialog().locator(".macro-mode-card").first().click();
  await recordButton().waitFor();
}

async function saveAndExit() {
  await dialog().locator("button.macro-save").click();
  await waitForUploadEnd();
  await dialog().locator("button.macro-exit").click();
  await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
}

// The macro-write frames of uploading `library` (stored form) on a fresh simulated mouse
// through the command line: what the page's save must have sent.
function uploadFramesOf(library) {
  const dir = mkdtempSync(join(tmpdir(), "kt-up-"));
  try {
    const file = join(dir, "library.json");
    const log = join(dir, "wire.log");
    writeFileSync(file, JSON.stringify(library));
    execFileSync(executable, ["macro", "upload", file, "--simulate", "--sim-log", log, "--data-dir", join(dir, "data")], { stdio: "ignore" });
    return readFileSync(log, "utf8")
      .split("\n")
      .filter((line) => commandOf(line) === "f00d");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe("macro library (zh_CN)", () => {
  test("the panel lists nothing yet, with the memory meter", async () => {
    await openDevicePage();
    await openMacroPanel("录制宏");
    assert.equal(await rows().count(), 0);
    assert.equal((await newMacro().textContent()).trim(), "新建宏");
    assert.ok(await newMacro().isEnabled());
    // No share of the memory is claimed for a library without macros; the panel says how to make one.
    assert.equal(await page.locator(".macro-memory").textContent(), "鼠标的 4096 字节宏内存中还没有宏");
    assert.equal(await page.locator(".macro-memory meter").evaluate((meter) => meter.value), 0);
    assert.match(await page.locator(".macro-empty-hint").textContent(), /新建宏/);
    await screenshot(page, "macros-zh_CN-empty");
  });

  test("recording A down and up with the standard delay gives three events, and saving uploads them", async () => {
    await newMacro().click();
    await dialog().locator(".macro-naming-input").waitFor();
    await eventually(() => dialog().locator(".macro-naming-input").evaluate((element) => element === document.activeElement), "the name field's focus");
    await screenshot(page, "macros-zh_CN-naming");
    // Enter on an empty field stays.
    await page.keyboard.press("Enter");
    assert.equal(await dialog().locator(".macro-naming-input").count(), 1);
    await page.keyboard.type("Alpha");
    assert.equal(await dialog().locator(".macro-naming-count").textContent(), "5/20");
    await page.keyboard.press("Enter");
    await dialog().locator(".macro-mode-card").first().waitFor();
    assert.equal(await dialog().locator(".macro-mode-card").count(), 4);  // the simulated firmware is 2.0.0 or later
    await animationsEnded(page);
    await screenshot(page, "macros-zh_CN-mode");
    await dialog().locator(".macro-mode-card").first().click();
    await recordButton().waitFor();
    assert.equal((await recordButton().textContent()).trim(), "开始录制");

    const before = server.wire().length;
    await recordButton().click();
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "true", "recording");
    await page.keyboard.down("a");
    // A held key repeats: only one press is recorded.
    await page.keyboard.down("a");
    await page.keyboard.up("a");
    await eventually(async () => (await cells().count()) === 3, "three events");
    await screenshot(page, "macros-zh_CN-recording");
    await recordButton().click();
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "false", "recording to stop");
    assert.deepEqual(await shownEvents(), ["key:A:down", "delay:50ms", "key:A:up"]);
    assert.equal((await recordButton().textContent()).trim(), "继续录制");
    assert.deepEqual(server.wire().slice(before), [], "the editor neither saves nor sends");
    await screenshot(page, "macros-zh_CN-editor");

    await dialog().locator("button.macro-save").click();
    await page.locator(".notice-success .notice-title", { hasText: "保存成功" }).waitFor();
    await waitForUploadEnd();
    const sent = server.wire().slice(before);
    const writes = sent.filter((line) => commandOf(line) === "f00d");
    const expected = uploadFramesOf([
      {
        name: "Alpha",
        type: 2,
        actions: [
          { type: 1, webCode: "KeyA", action: "keydown" },
          { type: 2, action: "", delay: 50 },
          { type: 1, webCode: "KeyA", action: "keyup" },
        ],
      },
    ]);
    assert.ok(expected.length > 0);
    assert.deepEqual(writes, expected);
    assert.ok(sent.some((line) => commandOf(line) === "f010"), "the upload is committed");
    assert.ok(sent.some((line) => commandOf(line) === "060c"), "and read back");

    // Saved: "Exit" closes at once and the focus goes back to "Create macro".
    await dialog().locator("button.macro-exit").click();
    await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
    assert.deepEqual(await rows().locator(".macro-row-name").allTextContents(), ["Alpha"]);
    assert.ok(await newMacro().evaluate((element) => element === document.activeElement));
  });

  test("a macro row drags the macro's binding under the drag format keyCode", async () => {
    const payload = await rows()
      .first()
      .evaluate((row) => {
        const transfer = new DataTransfer();
        row.dispatchEvent(new DragEvent("dragstart", { dataTransfer: transfer, bubbles: true }));
        return transfer.getData("keyCode");
      });
    assert.deepEqual(JSON.parse(payload), { type: 112, keyName: "Alpha", code1: 0, code2: 0, code3: 2 });

    // Dropped on the fifth button's callout, the row binds that button to the macro.
    const from = server.wire().length;
    const fifth = page.locator('.callout[data-position="4"]');
    await rows().first().dragTo(fifth.locator(".callout-box"));
    const written = await eventually(() => server.wire().slice(from).filter((line) => commandOf(line) === "f009").at(-1), "the bindings frame");
    assert.deepEqual(slotOf(written, 4), [MACRO_BINDING, 0, 0, 2]);
    await eventually(async () => (await fifth.locator(".callout-label").textContent()) === "Alpha", "the callout's label");
  });

  test("editing by hand: insert, capture a key, choose a button, a clamped delay, reorder by drag", async () => {
    await rows().first().locator(".macro-row-edit").click();
    await recordButton().waitFor();
    // Insert a key before the first event: it waits for its key with the focus.
    await cells().first().hover();
    await cells().first().getByRole("button", { name: "在此前插入事件", exact: true }).click();
    await dialog().locator("[role=menuitem]").nth(1).click();
    await eventually(async () => (await cells().count()) === 4, "the inserted key");
    await eventually(() => cells().first().locator(".macro-key-box.capturing").evaluate((element) => element === document.activeElement), "the key box to wait");
    await page.keyboard.press("b");
    await eventually(async () => (await shownEvents())[0] === "key:B:down", "key B");

    // A delay after it opens its field; 70000 is kept as the mouse's largest, and said.
    await cells().first().hover();
    await cells().first().getByRole("button", { name: "在此后插入事件", exact: true }).click();
    await dialog().locator("[role=menuitem]").nth(2).click();
    const field = dialog().locator(".macro-delay-field");
    await field.waitFor();
    await field.fill("70000");
    await field.press("Enter");
    await eventually(async () => (await shownEvents())[1] === "delay:65535ms", "the clamped delay");
    assert.equal(await dialog().locator(".macro-delay-hint").textContent(), "1–65535ms");

    // A mouse event at the end, chosen from the keyboard's list.
    await cells().last().hover();
    await cells().last().locator(".macro-insert.after button").click();
    await dialog().locator("[role=menuitem]").first().click();
    await dialog().locator(".macro-button-choice button").nth(2).click();
    await eventually(async () => (await dialog().locator(".macro-mouse-box .mouse-part.marked").count()) === 1, "the chosen button");
    assert.deepEqual(await shownEvents(), ["key:B:down", "delay:65535ms", "key:A:down", "delay:50ms", "key:A:up", "mouse:down"]);
    await screenshot(page, "macros-zh_CN-editor-hand");

    // Over the box, a press of any of the five buttons chooses it and ends choosing; the left
    // button's click after its press does not start choosing again.
    const mouseBox = dialog().locator(".macro-mouse-box");
    for (const button of [0, 1, 2, 3, 4]) {
      await mouseBox.focus();
      await page.keyboard.press("Enter");
      await eventually(async () => (await mouseBox.getAttribute("aria-expanded")) === "true", `choosing before button ${button}`);
      if (button <= 2) {
        // A point of the box itself, not of the button list that opens beside it.
        const at = await mouseBox.evaluate((element) => {
          const r = element.getBoundingClientRect();
          for (let y = r.top + 2; y < r.bottom; y += 4)
            for (let x = r.left + 2; x < r.right; x += 4) if (element.contains(document.elementFromPoint(x, y))) return { x, y };
          return null;
        });
        assert.ok(at, "a point of the box that nothing covers");
        await page.mouse.move(at.x, at.y);
        const name = ["left", "middle", "right"][button];
        await page.mouse.down({ button: name });
        await page.mouse.up({ button: name });
      } else {
        // The side buttons, which the browser driver cannot press itself.
        await mouseBox.evaluate((element, which) => {
          for (const type of ["mousedown", "mouseup"]) element.dispatchEvent(new MouseEvent(type, { button: which, bubbles: true, cancelable: true }));
        }, button);
      }
      await eventually(async () => (await mouseBox.getAttribute("aria-expanded")) === "false", `choosing to end after button ${button}`);
      const label = `鼠标 ${["左键", "中键", "右键", "后退", "前进"][button]} ↓`;
      await eventually(async () => (await mouseBox.getAttribute("aria-label")) === label, `button ${button} chosen`);
      assert.equal(await mouseBox.getAttribute("aria-expanded"), "false", `button ${button} leaves the box chosen, not choosing`);
    }
    await dialog().locator(".macro-button-choice button").first().waitFor({ state: "detached" });

    // Less than 5 px is a click, not a move.
    const first = await cells().first().locator(".macro-key-box").boundingBox();
    await page.mouse.move(first.x + 10, first.y + 10);
    await page.mouse.down();
    await page.mouse.move(first.x + 13, first.y + 10, { steps: 3 });
    await page.mouse.up();
    await page.keyboard.press("Tab");  // the click started key capture; Tab leaves it unchanged
    assert.deepEqual((await shownEvents())[0], "key:B:down");
    // Dropped on the third event, the first takes its index.
    const third = await cells().nth(2).locator(".macro-key-box").boundingBox();
    await page.mouse.move(first.x + 10, first.y + 10);
    await page.mouse.down();
    await page.mouse.move(third.x + 20, third.y + 20, { steps: 8 });
    await page.mouse.up();
    await eventually(async () => (await shownEvents())[2] === "key:B:down", "the moved event");
    assert.deepEqual(await shownEvents(), ["delay:65535ms", "key:A:down", "key:B:down", "delay:50ms", "key:A:up", "mouse:down"]);

    // While a key box captures, Escape is the key, and the dialog stays.
    await cells().nth(2).locator(".macro-key-box").click();
    await page.keyboard.press("Escape");
    await eventually(async () => (await shownEvents())[2] === "key:ESC:down", "Escape as the key");
    assert.equal(await dialog().count(), 1);
    assert.equal(await page.locator("dialog.macro-exit-question[open]").count(), 0);

    // Leaving without saving asks; "Exit directly" drops the changes.
    const before = server.wire().length;
    await page.keyboard.press("Escape");
    const question = page.locator("dialog.macro-exit-question[open]");
    await question.waitFor();
    await screenshot(page, "macros-zh_CN-exit-question");
    await question.locator(".macro-direct-exit").click();
    await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
    assert.deepEqual(server.wire().slice(before), []);
    await rows().first().locator(".macro-row-edit").click();
    await recordButton().waitFor();
    assert.deepEqual(await shownEvents(), ["key:A:down", "delay:50ms", "key:A:up"]);
    // Opened and left as it was: nothing to lose, so "Exit" closes without a question.
    await dialog().locator("button.macro-exit").click();
    await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
    assert.equal(await question.count(), 0);
  });

  test("recording lets go of the keyboard on Escape and when the window loses the focus", async () => {
    await createUpToEditor("Keys");
    await recordButton().click();
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "true", "recording");
    await page.keyboard.press("x");
    await eventually(async () => (await cells().count()) === 3, "the recorded key");
    await page.keyboard.press("Escape");
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "false", "Escape to stop recording");
    // Escape ended the recording only: the dialog stays, and Escape was not recorded.
    assert.equal(await dialog().count(), 1);
    assert.deepEqual(await shownEvents(), ["key:X:down", "delay:50ms", "key:X:up"]);

    await recordButton().click();
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "true", "recording");
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "false", "losing the focus to stop recording");
    // Keys type again: the rename field takes them.
    await dialog().locator(".macro-name-field button").click();
    await eventually(() => dialog().locator(".macro-name-input").evaluate((element) => element === document.activeElement), "the rename field's focus");
    await page.keyboard.press("End");
    await page.keyboard.type("2");
    await page.keyboard.press("Enter");
    await eventually(async () => (await dialog().locator(".macro-name-text").textContent()) === "Keys2", "the new name");
    assert.equal((await shownEvents()).length, 3);
    await dialog().locator("button.macro-exit").click();
    await page.locator("dialog.macro-exit-question[open] .macro-direct-exit").click();
    await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
  });

  test("a duplicate name is flagged; Save and exit with a name but no mode asks for the mode", async () => {
    await newMacro().click();
    const naming = dialog().locator(".macro-naming-input");
    await naming.waitFor();
    await naming.fill("Alpha");
    await eventually(async () => (await dialog().locator(".macro-name-taken").textContent()) === "已有同名的宏", "the duplicate flag");
    await naming.fill("Beta");
    await eventually(async () => (await dialog().locator(".macro-name-taken").textContent()) === "", "the flag to go");
    await naming.press("Enter");
    await dialog().locator(".macro-mode-card").first().waitFor();
    const before = server.wire().length;
    await dialog().locator("button.macro-exit").click();
    await page.locator("dialog.macro-exit-question[open] .macro-save-exit").click();
    await page.locator(".notice-warning .notice-title", { hasText: "请选择要创建的宏类型" }).waitFor();
    assert.equal(await dialog().locator(".macro-mode-card").count(), 4);
    assert.deepEqual(server.wire().slice(before), []);
    await dialog().locator(".macro-mode-card").first().click();
    await saveAndExit();
    assert.deepEqual(await rows().locator(".macro-row-name").allTextContents(), ["Alpha", "Beta"]);
  });

  test("deleting the first of three macros renumbers the binding to the third", async () => {
    await createUpToEditor("Gamma");
    const beforeSave = server.wire().length;
    await saveAndExit();
    // Saving rewrote the modes of the bindings: the middle button names macro 2 in mode 2.
    const rewritten = server.wire().slice(beforeSave).filter((line) => commandOf(line) === "f009");
    assert.ok(rewritten.length > 0);
    assert.deepEqual(slotOf(rewritten.at(-1), 2), [MACRO_BINDING, 2, 0, 2]);

    const before = server.wire().length;
    await rows().first().locator(".macro-row-delete").click();
    await eventually(async () => (await rows().count()) === 2, "the row to go");
    await waitForUploadEnd();
    const sent = server.wire().slice(before);
    const bindings = sent.filter((line) => commandOf(line) === "f009");
    assert.equal(bindings.length, 1);
    assert.deepEqual(slotOf(bindings[0], 2), [MACRO_BINDING, 1, 0, 2]);
    // The bindings go first, then the shortened library.
    assert.ok(sent.findIndex((line) => commandOf(line) === "f00d") > sent.indexOf(bindings[0]));
    assert.deepEqual(await rows().locator(".macro-row-name").allTextContents(), ["Beta", "Gamma"]);
  });

  test("32 macros disable Create macro; deleting one enables it again", async () => {
    for (let i = await rows().count(); i < 32; i++) {
      await createUpToEditor(`M${i}`);
      await saveAndExit();
    }
    assert.equal(await rows().count(), 32);
    assert.ok(await newMacro().isDisabled());
    await screenshot(page, "macros-zh_CN-full");
    await rows().last().locator(".macro-row-delete").click();
    await eventually(() => newMacro().isEnabled(), "Create macro to be enabled");
    await waitForUploadEnd();
  });

  test("a library that would not fit the 4096 bytes is refused before anything is sent", async () => {
    // One key pressed and released in the first macro: 8 bytes beside what the new one takes.
    await rows().first().locator(".macro-row-edit").click();
    await recordButton().waitFor();
    await recordButton().click();
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "true", "recording");
    await page.evaluate(() => {
      for (const type of ["keydown", "keyup"]) window.dispatchEvent(new KeyboardEvent(type, { code: "KeyW", key: "w" }));
    });
    await eventually(async () => (await cells().count()) >= 3, "the recorded key");
    await recordButton().click();
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "false", "recording to stop");
    await saveAndExit();

    await createUpToEditor("Huge");
    await recordButton().click();
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "true", "recording");
    // Many presses at once: the recording takes them as the window's own key events. It stops
    // by itself once the macro holds as many events as the memory could take alone (1007,
    // with a delay between each two); with the library's other macros it no longer fits.
    await page.evaluate(() => {
      for (let i = 0; i < 560; i++)
        for (const type of ["keydown", "keyup"]) window.dispatchEvent(new KeyboardEvent(type, { code: "KeyQ", key: "q" }));
    });
    await eventually(async () => (await cells().count()) === 2013, "the recorded events", 60000);
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "false", "recording to stop");
    assert.match(await dialog().locator(".macro-dialog-memory.over").textContent(), /\/ 4096/);

    const before = server.wire().length;
    await dialog().locator("button.macro-save").click();
    const refusal = page.locator(".notice-error .notice-title", { hasText: "4096" });
    await refusal.waitFor();
    assert.match(await refusal.first().textContent(), /^宏需要 \d+ 字节，但鼠标只能存储 4096 字节/);
    await settled(page, server);
    assert.deepEqual(server.wire().slice(before), []);
    assert.equal(await rows().count(), 31);
    // Nothing is lost: the dialog stays with its events.
    assert.equal(await dialog().count(), 1);
    await screenshot(page, "macros-zh_CN-too-large");
    await dialog().locator("button.macro-exit").click();
    await page.locator("dialog.macro-exit-question[open] .macro-direct-exit").click();
    await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
    assert.equal(await rows().count(), 31);
  });
});

describe("macro library (en_US)", () => {
  test("the panel, the dialog's steps and the editor in English, from the keyboard", async () => {
    await page.locator(".back-group").click();
    await page.locator(".language-button").click();
    await page.locator("#language-list").getByRole("menuitemradio", { name: "English" }).click();
    await eventually(async () => (await page.locator("button.add-device").textContent()).trim() === "Add new device", "English");
    await page.locator(".device-card").first().click();
    await page.locator(".device-frame").waitFor();
    await openMacroPanel("Macro");
    assert.equal((await newMacro().textContent()).trim(), "Create macro");
    await screenshot(page, "macros-en_US-list");

    await newMacro().focus();
    await page.keyboard.press("Enter");
    await eventually(() => dialog().locator(".macro-naming-input").evaluate((element) => element === document.activeElement), "the name field's focus");
    await page.keyboard.type("Keyboard only");
    await page.keyboard.press("Enter");
    await dialog().locator(".macro-mode-card").first().waitFor();
    await screenshot(page, "macros-en_US-mode");
    // The first card has the focus; the cards are one Tab stop and the arrows go to the next one.
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    await recordButton().waitFor();
    assert.equal(await dialog().locator(".macro-mode.selected").getAttribute("aria-label"), "Loop until the same key is pressed");
    await recordButton().focus();
    // The Enter that starts the recording is let go while recording: its release is not part
    // of the macro.
    await page.keyboard.down("Enter");
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "true", "recording");
    await page.keyboard.up("Enter");
    await page.keyboard.press("Control");
    await page.keyboard.press("Escape");
    await eventually(async () => (await recordButton().getAttribute("aria-pressed")) === "false", "recording to stop");
    assert.deepEqual(await shownEvents(), ["key:CTRL:down", "delay:50ms", "key:CTRL:up"]);
    await screenshot(page, "macros-en_US-editor");

    await dialog().locator("button.macro-reset").click();
    await page.locator(".macro-reset-bubble").waitFor();
    await screenshot(page, "macros-en_US-reset");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".macro-reset-bubble").count(), 0);
    assert.equal(await dialog().count(), 1);

    // Escape asks to exit; the question traps the focus and "Save and exit" saves.
    await page.keyboard.press("Escape");
    const question = page.locator("dialog.macro-exit-question[open]");
    await question.waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Save and exit");
    await screenshot(page, "macros-en_US-exit-question");
    await page.keyboard.press("Enter");
    await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
    await page.locator(".notice-success .notice-title", { hasText: "Save successful" }).waitFor();
    await waitForUploadEnd();
    assert.equal(await rows().last().locator(".macro-row-name").textContent(), "Keyboard only");
    assert.deepEqual(browser.errors, []);
  });
});

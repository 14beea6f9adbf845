// The DPI, performance and profile views in Chromium against `kt508wx --serve --simulate`,
// checked on the wire: what the simulated mouse receives after each action of the user.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, settingsWrites, settled, startProgramAndBrowser } from "./harness.mjs";

const MODEL_STAGES = [800, 1200, 1600, 3200, 6400, 12000];

let server;
let browser;
let page;

before(async () => {
  ({ server, browser, page } = await startProgramAndBrowser());
  // The file names the page offers for downloads, before the browser sees them.
  await page.addInitScript(() => {
    window.ktDownloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.ktDownloads.push(this.download);
      return click.call(this);
    };
  });
  await openHome(page, server);
  await openDevicePage(page);
});

after(() => closeAll(browser, server));

// The settings records written since wire position `from`, waiting for at least `count`.
async function writesSince(from, count = 1) {
  return eventually(() => {
    const writes = settingsWrites(server.wire().slice(from));
    return writes.length >= count && writes;
  }, `${count} settings write(s)`);
}

const lastOf = (list) => list[list.length - 1];

async function showTab(tab) {
  await page.locator(`#tab-${tab}`).click();
  // The entrance starts from half size: wait until it has settled.
  await animationsEnded(page);
}

// Waits for a notice holding `text`, then closes it so that it cannot answer for a later step.
async function expectNotice(status, text) {
  const notice = page.locator(`.notice-${status}`, { hasText: text });
  await notice.first().waitFor();
  const close = notice.first().locator(".notice-close");
  if (await close.count()) await close.click();
  await eventually(async () => (await notice.count()) === 0, `the notice "${text}" to go`, 4000);
}

// Each view and each profile dialog, as artefacts to look at; leaves the profiles as it found them.
async function shootViews(lang) {
  for (const tab of ["mousedpi", "mouseconfig"]) {
    await showTab(tab);
    await screenshot(page, `settings-${lang}-${tab}`);
  }
  const create = page.locator("dialog.create-dialog[open]");
  await page.locator(".profile-create").click();
  await create.waitFor();
  await create.locator("input").fill("a/b");
  await eventually(async () => (await create.locator(".name-error").textContent()) !== "", "the name's error");
  await screenshot(page, `settings-${lang}-create-dialog`);
  await create.locator("input").fill("Shot");
  await create.locator("button[type=submit]").click();
  await eventually(async () => (await page.locator(".profile-row").count()) === 2, "the new profile");
  await screenshot(page, `settings-${lang}-created-notice`);
  const row = page.locator(".profile-row").nth(1);
  await row.locator(".profile-more-button").hover();
  await screenshot(page, `settings-${lang}-row-menu`);
  await row.getByRole("menuitem").first().click();
  await page.locator("dialog[open]:has(#rename-title)").waitFor();
  await screenshot(page, `settings-${lang}-rename-dialog`);
  await page.keyboard.press("Escape");
  await row.locator(".profile-more-button").hover();
  await row.getByRole("menuitem").last().click();
  const remove = page.locator("dialog[open]:has(#delete-title)");
  await remove.waitFor();
  await screenshot(page, `settings-${lang}-delete-dialog`);
  await remove.locator(".button-danger").click();
  await eventually(async () => (await page.locator(".profile-row").count()) === 1, "the profile to go");
}

describe("screenshots", () => {
  test("zh_CN, then en_US", async () => {
    await shootViews("zh_CN");
    await page.locator(".back-group").click();
    await page.waitForURL((url) => url.pathname === "/" || url.pathname === "/index.html");
    await page.locator(".device-card").first().waitFor();
    await chooseLanguage(page, "English");
    await openDevicePage(page);
    await shootViews("en_US");
  });
});

describe("DPI", () => {
  const stages = () => page.locator(".dpi-stage");
  const selectedField = () => page.locator(".dpi-value.selected input");
  const stageValues = () => page.locator(".dpi-value input").evaluateAll((inputs) => inputs.map((input) => Number(input.value)));
  // The stage the core has selected (a radio button is checked by the click before that).
  const selectedPosition = () => page.locator(".dpi-value").evaluateAll((boxes) => boxes.findIndex((box) => box.classList.contains("selected")));

  async function restoreDefault() {
    const from = server.wire().length;
    await page.locator(".dpi-restore").click();
    const sent = lastOf(await writesSince(from));
    // The page follows the core a moment after the write: wait, so the next step sees it.
    await eventually(async () => (await selectedPosition()) === 1 && String(await stageValues()) === String(MODEL_STAGES), "the page to show the defaults");
    return sent;
  }

  async function typeAndEnter(text) {
    const from = server.wire().length;
    await selectedField().fill(text);
    await selectedField().press("Enter");
    return lastOf(await writesSince(from));
  }

  before(() => showTab("mousedpi"));

  test("committing 1000 on stage 4 sorts the stages and sends dpi_index 1; restore brings the model back", async () => {
    await restoreDefault();
    let from = server.wire().length;
    await page.locator(".dpi-stage input[type=radio]").nth(3).check();
    const selection = lastOf(await writesSince(from));
    assert.equal(selection.dpi_index, 3);
    await eventually(async () => (await selectedPosition()) === 3, "stage 4 to be selected");
    assert.deepEqual(selection.dpi, MODEL_STAGES);

    const sent = await typeAndEnter("1000");
    assert.deepEqual(sent.dpi, [800, 1000, 1200, 1600, 6400, 12000]);
    assert.equal(sent.dpi_index, 1);
    await eventually(async () => (await selectedPosition()) === 1, "stage 2 to be selected");
    assert.deepEqual(await stageValues(), [800, 1000, 1200, 1600, 6400, 12000]);
    assert.equal(await page.locator(".dpi-value.selected").count(), 1);
    assert.equal(await stages().nth(1).locator(".dpi-current").textContent(), "Current DPI");
    // Colours stay with their positions.
    assert.equal(await stages().nth(1).locator(".dpi-value").evaluate((box) => getComputedStyle(box).backgroundColor), "rgba(0, 255, 0, 0.1)");

    // Leaving the field after Enter sends no other record.
    from = server.wire().length;
    await page.locator(".dpi-restore").focus();
    await settled(page, server);
    for (const write of settingsWrites(server.wire().slice(from))) assert.deepEqual(write, sent);

    const restored = await restoreDefault();
    assert.deepEqual(restored.dpi, MODEL_STAGES);
    assert.equal(restored.dpi_count, 6);
    assert.equal(restored.dpi_index, 1);
    await eventually(async () => (await selectedPosition()) === 1, "stage 2 after the restore");
    assert.deepEqual(await stageValues(), MODEL_STAGES);
    assert.equal(await stages().count(), 6);
    // No notice follows a restore (the core counts as idle only once no notice waits to be shown).
    await settled(page, server);
    assert.equal(await page.locator(".notice").count(), 0);
  });

  test("typed values are clamped, an empty field stores the minimum, a fraction is rounded", async () => {
    for (const [typed, stored] of [
      ["50", 200],
      ["20000", 12000],
      ["", 200],
      ["1500.6", 1501],
      ["1600", 1600],
    ]) {
      await restoreDefault();
      const sent = await typeAndEnter(typed);
      const expected = [...MODEL_STAGES.filter((_, i) => i !== 1), stored].sort((a, b) => a - b);
      assert.deepEqual(sent.dpi, expected, `typed "${typed}"`);
      // A value another stage already holds selects the first stage holding it.
      assert.equal(sent.dpi_index, expected.indexOf(stored), `typed "${typed}"`);
      await eventually(async () => Number(await selectedField().inputValue()) === stored, `the field to show ${stored}`);
    }
  });

  test("the slider keeps its value while dragged and commits on release", async () => {
    await restoreDefault();
    const slider = page.locator("input.dpi-slider");
    const from = server.wire().length;
    await slider.evaluate((input) => {
      input.value = "5000";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    assert.equal(await selectedField().inputValue(), "5000");
    await settled(page, server);
    assert.deepEqual(settingsWrites(server.wire().slice(from)), []);
    await slider.evaluate((input) => input.dispatchEvent(new Event("change", { bubbles: true })));
    const sent = lastOf(await writesSince(from));
    assert.deepEqual(sent.dpi, [800, 1600, 3200, 5000, 6400, 12000]);
    assert.equal(sent.dpi_index, 3);
    await restoreDefault();
  });

  test("the DPI button on the mouse: the selection follows, two quick presses give one notice, the record keeps its dpi_index", async () => {
    await restoreDefault();
    server.control("dpi-button");
    server.control("dpi-button");
    await eventually(async () => (await selectedPosition()) === 3, "stage 4 selected from the mouse");
    const notice = page.locator(".notice-success", { hasText: "Mouse information has been updated" });
    await notice.first().waitFor();
    assert.match(await notice.first().locator(".notice-description").textContent(), /^DPI level：3\s+DPI value：1600\s+Rate of return:(125|250|500|1000)\s*$/);
    // The core is idle only once no notice waits to be shown: a second one would be here by then.
    await settled(page, server);
    assert.equal(await notice.count(), 1);
    await screenshot(page, "settings-en_US-dpi-notice");
    await notice.first().locator(".notice-close").click();

    await showTab("mouseconfig");
    const from = server.wire().length;
    await page.getByRole("radio", { name: "Reverse", exact: true }).check();
    assert.equal(lastOf(await writesSince(from)).dpi_index, 1);
    await page.getByRole("radio", { name: "Forward", exact: true }).check();
    await showTab("mousedpi");
    await restoreDefault();
  });
});

describe("performance", () => {
  const neverSleep = () => page.locator(".perf-never-sleep input");
  const minutesLabel = () => page.locator(".perf-sleep-minutes");
  const sleepSlider = () => page.locator(".perf-sleep-slider input[type=range]");

  async function act(action) {
    const from = server.wire().length;
    await action();
    return lastOf(await writesSince(from));
  }

  before(() => showTab("mouseconfig"));

  test("never-sleep writes 0 and clearing it writes the remembered minutes", async () => {
    const shownBefore = await minutesLabel().textContent();
    const remembered = Number(shownBefore.split(" ")[0]);
    assert.ok(remembered > 0, shownBefore);
    assert.equal((await act(() => neverSleep().check())).sleep_light, 0);
    await eventually(async () => (await minutesLabel().textContent()) === "0 minutes", "0 minutes shown");
    assert.equal((await act(() => neverSleep().uncheck())).sleep_light, remembered);
    await eventually(async () => (await minutesLabel().textContent()) === shownBefore, "the remembered minutes shown");
  });

  test("the slider's ends are labelled with its range", async () => {
    const ends = await page.locator(".perf-sleep-end").allTextContents();
    assert.deepEqual(ends, [await sleepSlider().getAttribute("min"), await sleepSlider().getAttribute("max")]);
    const [left, right] = await page.locator(".perf-sleep-end").evaluateAll((all) => all.map((e) => e.getBoundingClientRect()));
    const track = await sleepSlider().boundingBox();
    assert.ok(left.right <= track.x && right.left >= track.x + track.width, "the labels sit at the track's two ends");
  });

  test("a slider release is remembered; releasing at 0 ticks never-sleep and forgets it", async () => {
    assert.equal((await act(() => sleepSlider().fill("25"))).sleep_light, 25);
    assert.equal(await neverSleep().isChecked(), false);
    assert.equal((await act(() => neverSleep().check())).sleep_light, 0);
    assert.equal((await act(() => neverSleep().uncheck())).sleep_light, 25);

    assert.equal((await act(() => sleepSlider().fill("0"))).sleep_light, 0);
    await eventually(() => neverSleep().isChecked(), "never-sleep ticked");
    assert.equal((await act(() => neverSleep().uncheck())).sleep_light, 10);
    await eventually(async () => (await minutesLabel().textContent()) === "10 minutes", "10 minutes shown");
  });

  test("wheel direction and wake-up write their fields and nothing else", async () => {
    for (const [label, field, value] of [
      ["Reverse", "scroll_flag", 1],
      ["Forward", "scroll_flag", 0],
      ["Click wake-up", "wakeup_flag", 0],
      ["Wake by moving or pressing a button", "wakeup_flag", 1],
    ]) {
      const from = server.wire().length;
      const beforeWrite = lastOf(settingsWrites(server.wire()));
      // The page shows what the core holds before the next choice (a check of a radio that
      // still shows the state before the last choice would not click).
      await settled(page, server);
      await page.getByRole("radio", { name: label, exact: true }).check();
      const sent = lastOf(await writesSince(from));
      assert.equal(sent[field], value, label);
      assert.deepEqual({ ...sent, [field]: beforeWrite[field] }, beforeWrite, `${label} changes only ${field}`);
    }
  });

  test("on the cable the report rate shows only 1000, selected, and choosing it writes nothing", async () => {
    const card = page.locator("section[aria-labelledby=perf-rate-title]");
    const radios = card.getByRole("radio");
    assert.equal(await radios.count(), 1);
    assert.equal((await card.locator(".perf-choice").textContent()).trim(), "1000");
    assert.ok(await radios.first().isChecked());
    const from = server.wire().length;
    await card.locator(".perf-choice").click();
    await settled(page, server);
    assert.deepEqual(settingsWrites(server.wire().slice(from)), []);
  });
});

describe("profiles", () => {
  const rows = () => page.locator(".profile-row");
  const rowNames = () => page.locator(".profile-row .profile-name-text").allTextContents();
  const createDialog = () => page.locator("dialog.create-dialog[open]");
  const renameDialog = () => page.locator("dialog.profile-dialog.large[open]:has(#rename-title)");
  const deleteDialog = () => page.locator("dialog.profile-dialog.large[open]:has(#delete-title)");

  async function menuItem(position, name) {
    const row = rows().nth(position);
    // Away first: an open menu lies over the icon of the row below it.
    await page.mouse.move(775, 700);
    await row.locator(".profile-more-button").hover();
    return row.getByRole("menuitem", { name });
  }

  async function create(name) {
    await page.locator(".profile-create").click();
    await createDialog().waitFor();
    await createDialog().locator("input").fill(name);
    await createDialog().getByRole("button", { name: "Confirm" }).click();
  }

  async function rename(position, name) {
    await (await menuItem(position, "Rename")).click();
    await renameDialog().waitFor();
    await renameDialog().locator("input").fill(name);
    await renameDialog().getByRole("button", { name: "Confirm" }).click();
    await expectNotice("success", "Name modification successful");
  }

  async function exportRow(position) {
    const downloading = page.waitForEvent("download");
    await (await menuItem(position, "Export")).click();
    const download = await downloading;
    // The name the page offers is the core's; the browser may clean it further.
    assert.equal(download.suggestedFilename(), await page.evaluate(() => window.ktDownloads.at(-1)));
    const stream = await download.createReadStream();
    const chunks = [];
    for await (const chunk of stream) chunks.push(chunk);
    return { fileName: download.suggestedFilename(), text: Buffer.concat(chunks).toString("utf8") };
  }

  async function importText(name, text) {
    await page.locator(".profile-import input[type=file]").setInputFiles({ name, mimeType: "application/json", buffer: Buffer.from(text, "utf8") });
  }

  test("the onboard configuration is in use and can be neither renamed nor deleted", async () => {
    assert.deepEqual(await rowNames(), ["Onboard configuration"]);
    assert.equal(await rows().first().getAttribute("aria-current"), "true");
    assert.ok(await (await menuItem(0, "Rename")).isDisabled());
    assert.ok(await (await menuItem(0, "Delete")).isDisabled());
    // Clicking the row in use sends nothing.
    const from = server.wire().length;
    await rows().first().locator(".profile-name").click();
    await settled(page, server);
    assert.deepEqual(server.wire().slice(from), []);
  });

  test("create: the name rules, in order, as the name is typed; a good name is appended, not in use", async () => {
    await page.locator(".profile-create").click();
    await createDialog().waitFor();
    const field = createDialog().locator("input");
    const error = createDialog().locator(".name-error");
    for (const [typed, message] of [
      ["a/b", "配置名称不能包含特殊字符"],
      ["   ", "The name cannot be left blank"],
      ["x|y", "配置名称不能包含特殊字符"],
      ["onboardConfig", "The name already exists, please re-enter"],
    ]) {
      await field.fill(typed);
      await eventually(async () => (await error.textContent()) === message, `"${message}" for "${typed}"`);
      await createDialog().getByRole("button", { name: "Confirm" }).click();
      await settled(page, server);
      assert.equal(await rows().count(), 1, `"${typed}" must not be created`);
      assert.ok(await createDialog().isVisible());
    }
    await field.fill("");
    await field.pressSequentially("abcdefghijklmnopqrstuvwxyz");
    assert.equal(await field.inputValue(), "abcdefghijklmnopqrst");
    assert.equal(await createDialog().locator(".name-count").textContent(), "20/20");

    // Escape closes without creating; the dialog opens empty again.
    await page.keyboard.press("Escape");
    await eventually(async () => (await createDialog().count()) === 0, "Escape to close the dialog");
    await page.locator(".profile-create").click();
    assert.equal(await createDialog().locator("input").inputValue(), "");
    assert.equal(await createDialog().locator(".name-error").textContent(), "");
    await page.keyboard.press("Escape");

    await create("Game");
    await expectNotice("success", "Configuration created successfully");
    assert.equal(await createDialog().count(), 0);
    assert.deepEqual(await rowNames(), ["Onboard configuration", "Game"]);
    assert.equal(await rows().nth(1).getAttribute("aria-current"), null);
  });

  test("rename: another profile's name is refused, any character is accepted, and the export's file name is safe", async () => {
    await (await menuItem(1, "Rename")).click();
    await renameDialog().waitFor();
    assert.equal(await renameDialog().locator("input").inputValue(), "Game");
    await renameDialog().locator("input").fill("onboardConfig");
    await eventually(async () => (await renameDialog().locator(".name-error").textContent()) === "IsHave", "IsHave");
    assert.ok(await renameDialog().getByRole("button", { name: "Confirm" }).isDisabled());
    await renameDialog().locator("input").fill("");
    assert.ok(await renameDialog().getByRole("button", { name: "Confirm" }).isDisabled());
    await renameDialog().getByRole("button", { name: "Cancel" }).click();

    await rename(1, "a/b");
    assert.deepEqual(await rowNames(), ["Onboard configuration", "a/b"]);
    const exported = await exportRow(1);
    assert.equal(exported.fileName, "a_b.json");
    const file = JSON.parse(exported.text);
    assert.equal(file.profileData.name, "a/b");

    // A profile named "ok" shows as the key's text, and is exported under it.
    await rename(1, "ok");
    assert.equal((await exportRow(1)).fileName, "Confirm.json");
    await rename(1, "Game");
  });

  test("export writes one line of JSON: the product name and the stored profile", async () => {
    const { fileName, text } = await exportRow(0);
    assert.equal(fileName, "Onboard configuration.json");
    const file = JSON.parse(text);
    assert.equal(text, JSON.stringify(file));
    assert.deepEqual(Object.keys(file), ["deviceModel", "profileData"]);
    assert.equal(file.deviceModel, "KT508WX");
    assert.deepEqual(Object.keys(file.profileData), ["name", "active", "mouseKeys", "defaultConfig"]);
    assert.equal(file.profileData.name, "onboardConfig");
    assert.equal(file.profileData.active, true);
  });

  test("import: names become Game(1), Game(2); other products and broken files are refused with their notice", async () => {
    const { text } = await exportRow(1);
    for (const expected of ["Game(1)", "Game(2)"]) {
      await importText("Game.json", text);
      await expectNotice("success", "Import successful");
      await eventually(async () => lastOf(await rowNames()) === expected, `the imported ${expected} listed last`);
    }
    assert.equal(await rows().last().getAttribute("aria-current"), null);

    const file = JSON.parse(text);
    for (const [what, content, status, message] of [
      ["another product's file", JSON.stringify({ ...file, deviceModel: "USB DONGLE" }), "error", "Not applicable"],
      ["a text that is not JSON", "deviceModel: KT508WX", "error", "Fail type error"],
      ["JSON without deviceModel", JSON.stringify({ profileData: file.profileData }), "error", "Error type"],
      ["a file nested too deep", "[".repeat(100000), "error", "Fail type error"],
    ]) {
      await importText("x.json", content);
      await expectNotice(status, message);
      assert.equal(await rows().count(), 4, what);
    }
    // The title of a failed import.
    await importText("x.json", "{");
    await page.locator(".notice-error .notice-title", { hasText: "Import fail" }).waitFor();
    await expectNotice("error", "Fail type error");
  });

  test("from the keyboard, Tab and the arrows from a row's \"...\" go through its menu's items; Escape closes it", async () => {
    await page.mouse.move(775, 700);
    await rows().nth(1).locator(".profile-more-button").focus();
    const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim());
    const reached = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Tab");
      reached.push(await focused());
    }
    assert.deepEqual(reached, ["Rename", "Export", "Applications…", "Delete"]);
    assert.ok(await rows().nth(1).getByRole("menuitem", { name: "Delete" }).isVisible());
    await page.keyboard.press("Tab");  // out of the menu: it closes
    assert.equal(await rows().nth(1).locator(".profile-menu").isVisible(), false);

    // The arrows move among the items (from "..." too, and round), Escape closes the menu and
    // gives the focus back to "...", which opens it again by the keyboard.
    const more = rows().nth(1).locator(".profile-more-button");
    await more.focus();
    const moved = [];
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp", "End", "Home"]) {
      await page.keyboard.press(key);
      moved.push(await focused());
    }
    assert.deepEqual(moved, ["Rename", "Export", "Applications…", "Delete", "Rename", "Delete", "Delete", "Rename"]);
    await page.keyboard.press("Escape");
    assert.equal(await rows().nth(1).locator(".profile-menu").isVisible(), false);
    assert.ok(await more.evaluate((button) => button === document.activeElement), "the focus is back on \"...\"");
    assert.equal(await more.getAttribute("aria-expanded"), "false");
    await page.keyboard.press("ArrowUp");
    assert.equal(await focused(), "Delete");
    assert.ok(await rows().nth(1).getByRole("menuitem", { name: "Delete" }).isVisible());
    await page.keyboard.press("Escape");
    await page.keyboard.press("Enter");
    assert.equal(await focused(), "Rename");
    await page.keyboard.press("Escape");
  });

  test("switching sends the profile; a profile in use cannot be deleted; deleting one before it keeps the changes going to it", async () => {
    let from = server.wire().length;
    await rows().nth(2).locator(".profile-name").click();
    await eventually(() => {
      const sent = server.wire().slice(from).map((line) => line.slice(0, 4));
      return sent.includes("f009") && sent.includes("f00f");
    }, "the profile's buttons and settings on the wire");
    await eventually(async () => (await rows().nth(2).getAttribute("aria-current")) === "true", "Game(1) in use");
    await eventually(async () => (await page.locator(".profile-loading").count()) === 0, "the switch to end");

    await (await menuItem(2, "Delete")).click();
    await expectNotice("error", "Can't delete in-use configuration schemes");
    assert.equal(await deleteDialog().count(), 0);

    await (await menuItem(1, "Delete")).click();
    await deleteDialog().waitFor();
    assert.equal(await deleteDialog().locator(".delete-text").textContent(), 'Are you sure you want to delete "Game"? It cannot be restored after deletion, please operate with caution.');
    await deleteDialog().getByRole("button", { name: "Delete" }).click();
    await expectNotice("success", "Deleted");
    assert.deepEqual(await rowNames(), ["Onboard configuration", "Game(1)", "Game(2)"]);
    assert.equal(await rows().nth(1).getAttribute("aria-current"), "true");

    // A change now lands in Game(1), now at position 1.
    await showTab("mouseconfig");
    from = server.wire().length;
    await page.locator(".perf-sleep-slider input[type=range]").fill("42");
    assert.equal(lastOf(await writesSince(from)).sleep_light, 42);
    assert.equal(JSON.parse((await exportRow(1)).text).profileData.defaultConfig.sleep_light, 42);
    assert.notEqual(JSON.parse((await exportRow(2)).text).profileData.defaultConfig.sleep_light, 42);
  });

  test("with six profiles Create and Import are disabled", async () => {
    for (const name of ["p4", "p5", "p6"]) {
      await create(name);
      await expectNotice("success", "Configuration created successfully");
    }
    assert.equal(await rows().count(), 6);
    assert.ok(await page.locator(".profile-create").isDisabled());
    assert.ok(await page.locator(".profile-import input[type=file]").isDisabled());
    assert.equal(await page.locator(".profile-import").evaluate((label) => getComputedStyle(label).opacity), "0.4");
    // Both say why, as a tooltip and as their accessible description.
    for (const control of [page.locator(".profile-create"), page.locator(".profile-import input[type=file]")]) {
      assert.equal(await control.getAttribute("title"), "Max limit");
      const described = await control.evaluate((element) => document.getElementById(element.getAttribute("aria-describedby") ?? "")?.textContent);
      assert.equal(described, "Max limit");
    }
  });
});

describe("on the receiver", () => {
  test("four report rates; a change on the mouse moves the selection and the next write keeps the record's rate", async () => {
    server.control("mode receiver");
    await page.waitForURL((url) => url.pathname === "/" || url.pathname === "/index.html");
    await openHome(page, server);
    await openDevicePage(page);
    await showTab("mouseconfig");
    const card = page.locator("section[aria-labelledby=perf-rate-title]");
    assert.deepEqual((await card.locator(".perf-choice").allTextContents()).map((text) => text.trim()), ["125", "250", "500", "1000"]);
    let from = server.wire().length;
    await card.getByRole("radio", { name: "250", exact: true }).check();
    assert.equal(lastOf(await writesSince(from)).report_rate, 1);

    server.control("report-rate 3");
    await eventually(() => card.getByRole("radio", { name: "1000", exact: true }).isChecked(), "1000 selected from the mouse");
    assert.equal(await card.getByRole("radio", { name: "250", exact: true }).isChecked(), false);
    from = server.wire().length;
    await page.getByRole("radio", { name: "Reverse", exact: true }).check();
    const sent = lastOf(await writesSince(from));
    assert.equal(sent.report_rate, 1);
    assert.equal(sent.scroll_flag, 1);
    await screenshot(page, "settings-en_US-mouseconfig-receiver");
  });
});

test("the pages ran without script errors", () => {
  assert.deepEqual(browser.errors, []);
});

// In Chromium against `kt508wx --serve --simulate`: the word on the device page when the
// mouse was changed elsewhere, and its stored version applied; the Others tab's History: a
// factory reset made on the page leaves its entry (when, what happened, in the page's
// language); restoring it asks first, sends nothing when cancelled, and then puts the user's
// DPI stages and buttons back on the mouse.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, executable, openDevicePage, openHome, screenshot, settingsWrites, settled, startProgramAndBrowser } from "./harness.mjs";

let server;
let browser;
let page;
const dataDir = mkdtempSync(join(tmpdir(), "kt-hist-"));

// The user's own set-up, made on the command line: two DPI stages, F5 on the backward button;
// then changed elsewhere, by raw commands: stage 2 at 3200, the backward button a right click.
function prepare(dir) {
  const simLog = join(dir, "cli-wire.log");
  const cli = (...args) => execFileSync(executable, ["--simulate", "--data-dir", dir, "--sim-log", simLog, ...args], { stdio: "ignore" });
  cli("dpi", "set", "900,1700");
  cli("bind", "backward", "F5");
  const last = (command) => readFileSync(simLog, "utf8").split("\n").filter((line) => line.startsWith(command)).pop();
  const settings = last("f00f");
  cli("send", settings.slice(0, 30) + "800c" + settings.slice(34));
  const bindings = last("f009");
  cli("send", bindings.slice(0, 40) + "20020000" + bindings.slice(48));
}

before(async () => {
  prepare(dataDir);
  ({ server, browser, page } = await startProgramAndBrowser({ dataDir }));
  await openHome(page, server);
  await chooseLanguage(page, "English");
  await openDevicePage(page);
});

after(async () => {
  await closeAll(browser, server);
  rmSync(dataDir, { recursive: true, force: true });
});

const rows = () => page.locator(".history-row");
const historyDialog = () => page.locator("dialog.history-dialog[open]");

async function showOthers() {
  await page.locator("#tab-mousesetting").click();
  await animationsEnded(page);
}

test("the mouse changed elsewhere: the page says what differs, and the stored version goes back on the mouse", async () => {
  const notice = page.locator(".overwrite-notice");
  await notice.waitFor();
  assert.equal(await notice.locator("h2").textContent(), "The mouse held other settings than profile Onboard configuration");
  assert.deepEqual(await notice.locator("li").allTextContents(), [
    "Back side button: F5 here, Right button on the mouse",
    "DPI stage 2: 1700 here, 3200 on the mouse",
  ]);
  await animationsEnded(page);
  await screenshot(page, "overwrite-en_US-notice");
  const before = server.wire().length;
  await notice.getByRole("button", { name: "Use the stored version" }).click();
  await page.locator(".notice-success", { hasText: "The stored version of Onboard configuration is on the mouse" }).waitFor();
  await eventually(async () => (await notice.count()) === 0, "the word to go");
  const written = settingsWrites(server.wire().slice(before));
  assert.equal(written.length, 1);
  assert.deepEqual(written[0].dpi.slice(0, 2), [900, 1700]);
});

test("a factory reset is listed, and restoring it asks first, then puts the user's set-up back", async () => {
  await showOthers();
  assert.equal(await page.locator(".history-card h3").textContent(), "History");
  // The word's two steps are there already: what the profile held, what the mouse held.
  assert.deepEqual(await rows().locator(".history-text").allTextContents(), [
    "Stored profile Onboard configuration applied to the mouse",
    "Profile Onboard configuration replaced by what the mouse held",
  ]);

  await page.locator(".factory-button").click();
  await page.locator("dialog.confirm-dialog[open]").getByRole("button", { name: "Restore" }).click();
  await page.locator(".notice-success").first().waitFor();
  await eventually(async () => (await rows().count()) === 3, "the reset's entry");
  assert.equal(await rows().first().locator(".history-text").textContent(), "Factory reset");
  assert.match(await rows().first().locator(".history-when").textContent(), /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  await eventually(async () => (await page.locator("dialog[open]").count()) === 0, "the reset's dialog to close");
  await animationsEnded(page);
  await screenshot(page, "history-en_US-list");

  // Cancelled: nothing reaches the mouse.
  const before = server.wire().length;
  await rows().first().getByRole("button", { name: /^Restore/ }).click();
  await historyDialog().waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Restore");
  assert.match(await historyDialog().locator("p").textContent(), /go back to how they were on .*, before: Factory reset/);
  await animationsEnded(page);
  await screenshot(page, "history-en_US-confirm");
  await historyDialog().getByRole("button", { name: "Cancel" }).click();
  await settled(page, server);
  assert.deepEqual(server.wire().slice(before), []);

  await rows().first().getByRole("button", { name: /^Restore/ }).click();
  await historyDialog().getByRole("button", { name: "Restore" }).click();
  await page.locator(".notice-success", { hasText: "The earlier state was restored" }).waitFor();
  await eventually(async () => (await historyDialog().count()) === 0, "the dialog to close");
  const written = settingsWrites(server.wire().slice(before));
  assert.equal(written.length, 1);
  assert.equal(written[0].dpi_count, 2);
  assert.deepEqual(written[0].dpi.slice(0, 2), [900, 1700]);
  // The restore is itself undoable: it heads the list.
  await eventually(async () => (await rows().count()) === 4, "the restore's own entry");
  assert.match(await rows().first().locator(".history-text").textContent(), /^Restored the state of /);
  await screenshot(page, "history-en_US-restored");

  await page.setViewportSize({ width: 1280, height: 720 });
  await animationsEnded(page);
  await screenshot(page, "history-en_US-list-1280");
  await page.setViewportSize({ width: 1550, height: 810 });
});

test("in zh_CN the entries and the question are in Chinese", async () => {
  await page.locator(".back-group").click();
  await page.locator(".device-card").first().waitFor();
  await chooseLanguage(page, "简体中文");
  await openDevicePage(page);
  await showOthers();
  assert.equal(await page.locator(".history-card h3").textContent(), "历史记录");
  assert.equal(await rows().nth(1).locator(".history-text").textContent(), "恢复出厂设置");
  await screenshot(page, "history-zh_CN-list");
  await rows().nth(1).getByRole("button", { name: /^恢复/ }).click();
  await historyDialog().waitFor();
  assert.equal(await historyDialog().locator("h2").textContent(), "恢复到此状态？");
  await animationsEnded(page);
  await screenshot(page, "history-zh_CN-confirm");
  await page.keyboard.press("Escape");
  await eventually(async () => (await historyDialog().count()) === 0, "Escape to close");
});

test("in zh_CN the word about the replaced profile is in Chinese", async () => {
  const dir = mkdtempSync(join(tmpdir(), "kt-hist-"));
  prepare(dir);
  const other = await startProgramAndBrowser({ dataDir: dir });
  try {
    await openHome(other.page, other.server);
    await openDevicePage(other.page);
    const notice = other.page.locator(".overwrite-notice");
    await notice.waitFor();
    assert.equal(await notice.locator("h2").textContent(), "鼠标中的设置与配置 板载配置 不同");
    assert.deepEqual(await notice.locator("li").allTextContents(), ["后侧键：本机 F5，鼠标上 右键", "DPI 档位 2：本机 1700，鼠标上 3200"]);
    await animationsEnded(other.page);
    await screenshot(other.page, "overwrite-zh_CN-notice");
    await notice.getByRole("button", { name: "保留鼠标中的" }).click();
    await eventually(async () => (await notice.count()) === 0, "the word to go");
    assert.deepEqual(other.browser.errors, []);
  } finally {
    await closeAll(other.browser, other.server);
    rmSync(dir, { recursive: true, force: true });
  }
});

test("the pages ran without script errors", () => {
  assert.deepEqual(browser.errors, []);
});

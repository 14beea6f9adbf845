// The Others tab's History in Chromium against `kt508wx --serve --simulate`: a factory reset
// made on the page leaves its entry (when, what happened, in the page's language); restoring
// it asks first, sends nothing when cancelled, and then puts the user's DPI stages and
// buttons back on the mouse.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, executable, openDevicePage, openHome, screenshot, settingsWrites, settled, startProgramAndBrowser } from "./harness.mjs";

let server;
let browser;
let page;
const dataDir = mkdtempSync(join(tmpdir(), "kt-hist-"));

before(async () => {
  // The user's own set-up, made on the command line beforehand: two DPI stages, F5 on the
  // backward button.
  for (const args of [["dpi", "set", "900,1700"], ["bind", "backward", "F5"]])
    execFileSync(executable, ["--simulate", "--data-dir", dataDir, ...args], { stdio: "ignore" });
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

test("a factory reset is listed, and restoring it asks first, then puts the user's set-up back", async () => {
  await showOthers();
  assert.equal(await page.locator(".history-card h3").textContent(), "History");
  assert.equal(await page.locator(".history-empty").textContent(), "Nothing has been kept yet");

  await page.locator(".factory-button").click();
  await page.locator("dialog.confirm-dialog[open]").getByRole("button", { name: "Restore" }).click();
  await page.locator(".notice-success").first().waitFor();
  await eventually(async () => (await rows().count()) === 1, "the reset's entry");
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
  await eventually(async () => (await rows().count()) === 2, "the restore's own entry");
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

test("the pages ran without script errors", () => {
  assert.deepEqual(browser.errors, []);
});

// One mouse on cable and receiver, in Chromium against `kt508wx --serve --simulate`: set up on
// the cable, the mouse moved to its receiver offers the cable's profiles and macros; "Share"
// brings them (the mouse keeping what it holds, and saying where the profile differed), the
// Others tab shows the sharing, and a profile made on the receiver is there
// back on the cable.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, executable, openDevicePage, openHome, screenshot, startProgramAndBrowser } from "./harness.mjs";

let server;
let browser;
let page;
const dataDir = mkdtempSync(join(tmpdir(), "kt-share-"));
const onHome = (url) => url.pathname === "/" || url.pathname === "/index.html";
const names = () => page.locator(".profile-row .profile-name").allTextContents();

before(async () => {
  // Set up on the cable: a profile of its own and a macro.
  const cli = (...args) => execFileSync(executable, ["--simulate", "--data-dir", dataDir, ...args], { stdio: "ignore" });
  cli("profile", "create", "Game");
  const macro = join(dataDir, "fire.json");
  writeFileSync(macro, JSON.stringify({ name: "Fire", type: 2, actions: [{ type: 1, webCode: "KeyA", action: "keydown" }, { type: 2, action: "", delay: 50 }, { type: 1, webCode: "KeyA", action: "keyup" }] }));
  cli("macro", "add", macro);
  ({ server, browser, page } = await startProgramAndBrowser({ dataDir }));
  await openHome(page, server);
  await chooseLanguage(page, "English");
  await openDevicePage(page);
});

after(async () => {
  await closeAll(browser, server);
  rmSync(dataDir, { recursive: true, force: true });
});

async function moveTo(mode) {
  server.control(`mode ${mode}`);
  await page.waitForURL(onHome);
  await openHome(page, server);
  await openDevicePage(page);
}

test("on the receiver the cable's profiles and macros are offered, shared, and kept in step", async () => {
  assert.equal(await page.locator(".share-offer").count(), 0);
  // Changed elsewhere while unplugged: the report rate set up on the cable (1000 Hz) is 125 Hz.
  server.control("unplug");
  await page.waitForURL(onHome);
  server.control("report-rate 0");
  await moveTo("receiver");
  const offer = page.locator(".share-offer");
  await offer.waitFor();
  assert.equal(await offer.locator("h2").textContent(), "Use the profiles and macros of KT508WX here too");
  assert.equal((await names()).length, 1);
  await animationsEnded(page);
  await screenshot(page, "share-en_US-offer");
  await offer.getByRole("button", { name: "Share" }).click();
  await eventually(async () => (await names()).length === 2, "the cable's profiles");
  assert.equal(await offer.count(), 0);
  // The mouse keeps what it holds; the cable's profile had another report rate, which is said.
  const word = page.locator(".overwrite-notice:not(.share-offer)");
  await word.waitFor();
  assert.deepEqual(await word.locator("li").allTextContents(), ["Report rate: 1000 Hz here, 125 Hz on the mouse"]);
  await animationsEnded(page);
  await screenshot(page, "share-en_US-mouse-kept");
  await word.getByRole("button", { name: "Keep the mouse's" }).click();
  await eventually(async () => (await word.count()) === 0, "the word to go");

  await page.locator("#tab-mousesetting").click();
  await animationsEnded(page);
  assert.equal(await page.locator(".share-card p").textContent(), "Kept in step with KT508WX");
  await screenshot(page, "share-en_US-others");

  // A profile made on the receiver is there on the cable.
  await page.locator(".profile-create").click();
  const dialog = page.locator("dialog.create-dialog[open]");
  await dialog.locator("input").fill("Race");
  await dialog.locator("button[type=submit]").click();
  await eventually(async () => (await names()).length === 3, "the new profile");
  await moveTo("wired");
  await eventually(async () => (await names()).length === 3, "the receiver's profile on the cable");
  assert.equal(await page.locator(".share-offer").count(), 0);
  assert.equal(await page.locator(".overwrite-notice").count(), 0);

  // Stopped from the Others tab: the card goes, the copies stay.
  await page.locator("#tab-mousesetting").click();
  await page.locator(".share-stop").click();
  await eventually(async () => (await page.locator(".share-card").count()) === 0, "the sharing to stop");
  assert.equal((await names()).length, 3);
});

test("the pages ran without script errors", () => {
  assert.deepEqual(browser.errors, []);
});

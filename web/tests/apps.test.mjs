// Profiles that follow the application in front, in Chromium against `kt508wx --serve
// --simulate`, whose standard input stands in for the desktop ("windows ...", "focus ..."):
// the Applications dialog of a profile's "..." menu, the list's mark, the switch the open page
// shows (held while one of its dialogs is open), and the Others tab's line, in both languages.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, settingsWrites, settled, startProgramAndBrowser } from "./harness.mjs";

let server;
let browser;
let page;

// A desktop entry and its icon, where the program (which inherits this environment) looks.
const desktopData = mkdtempSync(join(tmpdir(), "kt-apps-data-"));
const iconFile = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "resources", "icons", "favicon.png");
mkdirSync(join(desktopData, "applications"));
mkdirSync(join(desktopData, "icons", "hicolor", "32x32", "apps"), { recursive: true });
writeFileSync(join(desktopData, "applications", "kt-test-app.desktop"), "[Desktop Entry]\nName=Test\nIcon=kt-test-icon\nExec=true\n");
copyFileSync(iconFile, join(desktopData, "icons", "hicolor", "32x32", "apps", "kt-test-icon.png"));
process.env.XDG_DATA_DIRS = `${desktopData}:${process.env.XDG_DATA_DIRS ?? "/usr/share"}`;

before(async () => {
  ({ server, browser, page } = await startProgramAndBrowser());
  await openHome(page, server);
  await chooseLanguage(page, "English");
  await openDevicePage(page);
});

after(async () => {
  await closeAll(browser, server);
  rmSync(desktopData, { recursive: true, force: true });
});

const rows = () => page.locator(".profile-row");
const activeName = () => page.locator(".profile-row.active .profile-name-text").textContent();

async function createProfile(name) {
  await page.locator(".profile-create").click();
  const create = page.locator("dialog.create-dialog[open]");
  await create.waitFor();
  await create.locator("input").fill(name);
  await create.locator("button[type=submit]").click();
  await eventually(async () => !(await create.count()), "the create dialog to close");
}

async function openApps(position) {
  const row = rows().nth(position);
  await row.locator(".profile-more-button").hover();
  await row.getByRole("menuitem", { name: /Applications|应用程序/ }).click();
  const dialog = page.locator("dialog.apps-dialog[open]");
  await dialog.waitFor();
  await animationsEnded(page);
  return dialog;
}

describe("the applications a profile follows", () => {
  test("the dialog names applications from the open windows or typed, refuses what it cannot take and removes", async () => {
    await createProfile("Game");
    await eventually(async () => (await rows().count()) === 2, "the new profile");
    server.control("windows Steam org.gnome.Terminal");
    await server.sync();
    assert.equal(await rows().nth(1).locator(".profile-apps-mark").count(), 0);

    const dialog = await openApps(1);
    assert.match(await dialog.locator("h2").textContent(), /Game/);
    assert.equal(await dialog.locator(".apps-named-row").count(), 0);
    await dialog.locator(".apps-open-button", { hasText: "Steam" }).click();
    await eventually(async () => (await dialog.locator(".apps-named-row").count()) === 1, "Steam named");
    // Named now, it is no longer offered among the open windows.
    assert.deepEqual(await dialog.locator(".apps-open-button").allTextContents(), ["+ org.gnome.Terminal"]);

    const field = dialog.locator("#apps-field");
    await field.fill("dota2");
    await field.press("Enter");
    await eventually(async () => (await dialog.locator(".apps-name").allTextContents()).join() === "Steam,dota2", "dota2 named");
    assert.equal(await field.inputValue(), "");
    for (const [typed, said] of [
      ["steam", "This application already follows a profile"],
      ["   ", "Type the application's name"],
    ]) {
      await field.fill(typed);
      await dialog.locator(".apps-add").click();
      await eventually(async () => (await dialog.locator(".name-error").textContent()) === said, said);
      assert.equal(await field.getAttribute("aria-invalid"), "true");
    }
    await screenshot(page, "apps-en-dialog");
    await dialog.getByRole("button", { name: "Remove dota2" }).click();
    await eventually(async () => (await dialog.locator(".apps-name").allTextContents()).join() === "Steam", "dota2 removed");

    await dialog.locator(".profile-dialog-footer button").click();
    await eventually(async () => !(await page.locator("dialog.apps-dialog[open]").count()), "the dialog to close");
    assert.equal(await rows().nth(1).locator(".profile-apps-mark").count(), 1);
    assert.equal(await rows().nth(0).locator(".profile-apps-mark").count(), 0);
    await screenshot(page, "apps-en-marked");
  });

  test("the open windows show their desktop entry's icon", async () => {
    server.control("windows kt-test-app xterm");
    await server.sync();
    const dialog = await openApps(0);
    const withIcon = dialog.locator(".apps-open-button", { hasText: "kt-test-app" });
    await eventually(async () => (await withIcon.locator("img").count()) === 1, "the icon shown");
    const src = await withIcon.locator("img").getAttribute("src");
    assert.equal(Buffer.from(src.replace(/^data:image\/png;base64,/, ""), "base64").compare(readFileSync(iconFile)), 0);
    assert.ok(await withIcon.locator("img").evaluate((img) => img.complete && img.naturalWidth > 0), "the picture decodes");
    assert.equal(await dialog.locator(".apps-open-button", { hasText: "xterm" }).locator("img").count(), 0);
    await screenshot(page, "apps-en-dialog-icons");
    await page.keyboard.press("Escape");
  });

  test("the window in front switches the profile on the open page, after its dialog closes, and back", async () => {
    const from = server.wire().length;
    server.control("focus steam Steam");
    await server.sync();
    await eventually(async () => (await activeName()) === "Game", "Game in use");
    assert.equal(settingsWrites(server.wire().slice(from)).length, 1);

    // While a dialog of the page is open, the switch waits for it.
    const before = server.wire().length;
    await page.locator(".profile-create").click();
    await page.locator("dialog.create-dialog[open]").waitFor();
    server.control("focus xterm");
    await settled(page, server);
    assert.equal(await activeName(), "Game");
    assert.equal(server.wire().length, before);
    await page.keyboard.press("Escape");
    await eventually(async () => (await activeName()) !== "Game", "the profile chosen before to return");
    assert.equal(settingsWrites(server.wire().slice(before)).length, 1);

    // The same window again while its profile is in use sends nothing.
    server.control("focus xterm");
    await settled(page, server);
    assert.equal(settingsWrites(server.wire().slice(before)).length, 1);
  });

  test("the others tab names the way the window in front is known, in both languages", async () => {
    await page.locator("#tab-mousesetting").click();
    // The entrance starts on the next display frame.
    await settled(page, server);
    await animationsEnded(page);
    const card = page.locator(".follow-card");
    assert.equal(await card.getAttribute("data-way"), "none");
    assert.match(await card.textContent(), /Not available on this desktop: start the application through the launcher, kt508wx run --profile NAME -- COMMAND\./);
    await screenshot(page, "apps-en-others");
    // Each way the desktop may tell it, as the card names it.
    const ways = [
      ["x11", /Following windows through X11\./],
      ["wlroots", /Following windows through the compositor \(the wlroots foreign-toplevel protocol\)\./],
      ["kde", /Following windows through KDE Plasma \(a KWin script of ours, loaded while the program runs\)\./],
      ["gnome-wayland", /GNOME on Wayland tells no other program which window is in front: start the application through the launcher/],
    ];
    for (const [way, text] of ways) {
      server.control(`way ${way}`);
      await eventually(async () => (await card.getAttribute("data-way")) === way, `the card to name ${way}`);
      assert.match(await card.textContent(), text);
      await screenshot(page, `apps-en-others-${way}`);
    }

    await page.goto(server.origin + "/");
    await chooseLanguage(page, "简体中文");
    await openDevicePage(page);
    await page.locator("#tab-mousesetting").click();
    // The entrance starts on the next display frame.
    await settled(page, server);
    await animationsEnded(page);
    assert.match(await page.locator(".follow-card").textContent(), /GNOME 的 Wayland 会话不向其他程序提供前台窗口/);
    await screenshot(page, "apps-zh-others-gnome-wayland");
    const zhWays = [
      ["wlroots", /正在通过合成器（wlroots 的前台窗口协议）跟随窗口。/],
      ["kde", /正在通过 KDE Plasma 跟随窗口/],
      ["none", /此桌面不支持/],
    ];
    for (const [way, text] of zhWays) {
      server.control(`way ${way}`);
      await eventually(async () => (await page.locator(".follow-card").getAttribute("data-way")) === way, `the card to name ${way}`);
      assert.match(await page.locator(".follow-card").textContent(), text);
      await screenshot(page, `apps-zh-others-${way}`);
    }
    const dialog = await openApps(1);
    assert.match(await dialog.locator("h2").textContent(), /Game.*的应用程序/);
    await dialog.locator("#apps-field").fill("steam");
    await dialog.locator(".apps-add").click();
    await eventually(async () => (await dialog.locator(".name-error").textContent()) === "已有配置跟随此应用程序", "the Chinese refusal");
    await screenshot(page, "apps-zh-dialog");
    await page.keyboard.press("Escape");
  });
});

// Walks every page, tab, sub-tab and dialog of the views as a user reaches them, from a first
// start (the simulated mouse not granted yet) in the language given, and calls `visit(place)`
// at each stop once the page has settled there. The texts test and the accessibility test
// share it, so both see the same places.
import assert from "node:assert/strict";
import { animationsEnded, chooseLanguage, eventually, openDevicePage, settled, startBrowser, startServer } from "./harness.mjs";

// Every place the walk stops at; each test checks it saw them all.
export const PLACES = [
  "home",
  "home-language-menu",
  "chooser",
  "home-cards",
  "chooser-empty",
  "keys",
  "keys-systemKey",
  "keys-keyboardKey",
  "keys-keyboardKey-press-key",
  "keys-order",
  "keys-assigned-notice",
  "keys-restore-menu",
  "keys-left-button-notice",
  "keys-reset-all",
  "keys-recordMacro",
  "macro-naming",
  "macro-naming-duplicate",
  "macro-mode",
  "macro-editor",
  "macro-insert-menu",
  "macro-mouse-choosing",
  "macro-recording",
  "macro-reset-bubble",
  "macro-exit-question",
  "macro-saved-notice",
  "macro-edit",
  "macro-rename",
  "keys-macro-list",
  "dpi",
  "performance",
  "others",
  "others-factory-confirm",
  "profile-create",
  "profile-created-notice",
  "profile-menu",
  "profile-rename",
  "profile-delete",
];

// What the user types: names of their own, in the default language.
export const NAMES = { macro: "连发", otherMacro: "单击", profile: "工作" };

export async function walkViews(page, server, language, visit) {
  // The page has what the core answered, then its entrances have ended.
  const stop = async (place) => {
    await settled(page, server);
    await animationsEnded(page);
    await visit(place);
  };
  const dialog = (selector) => page.locator(`${selector}[open]`);
  const closed = (selector) => eventually(async () => (await dialog(selector).count()) === 0, `${selector} to close`);

  // Home, before the mouse is granted.
  await page.goto(server.startUrl);
  const add = page.locator("button.add-device");
  await eventually(async () => (await add.getAttribute("aria-busy")) === "false", "the device list", 10000);
  if (language === "en_US") await chooseLanguage(page, "English");
  await stop("home");
  await page.locator(".language-button").click();
  await page.locator("#language-list").waitFor();
  await stop("home-language-menu");
  await page.keyboard.press("Escape");

  await add.click();
  await dialog("dialog.chooser-dialog").waitFor();
  await stop("chooser");
  await dialog("dialog.chooser-dialog").locator("button[type=submit]").click();
  await page.locator(".device-card").first().waitFor();
  await stop("home-cards");
  // Every mouse is granted now: the chooser has none to offer.
  await add.click();
  await dialog("dialog.chooser-dialog").waitFor();
  await stop("chooser-empty");
  await page.keyboard.press("Escape");
  await closed("dialog.chooser-dialog");

  // The key remapping tab and its function panel's sub-tabs.
  await openDevicePage(page);
  await stop("keys");
  const callout = (position) => page.locator(`.callout[data-position="${position}"] .callout-box`);
  await callout(1).click();
  await page.locator(".function-panel").waitFor();
  for (const subTab of ["systemKey", "keyboardKey", "order"]) {
    await page.locator(`#keys-subtab-${subTab}`).click();
    await stop(`keys-${subTab}`);
    if (subTab === "keyboardKey") {
      await page.locator(".palette-press-key-row").click();
      await stop("keys-keyboardKey-press-key");
      await page.locator(".palette-tip").click();
    }
  }
  await page.locator("#keys-subtab-systemKey").click();
  await page.locator(".sub-tab-panel .palette-row").first().click();
  await page.locator(".notice").first().waitFor();
  await stop("keys-assigned-notice");
  await callout(1).hover();
  await page.locator(".restore-menu").waitFor();
  await stop("keys-restore-menu");
  await callout(0).click();
  await page.locator(".sub-tab-panel .palette-row").first().click();
  await stop("keys-left-button-notice");
  await page.locator(".reset-all-button").click();
  await dialog("dialog.keys-reset-dialog").waitFor();
  await stop("keys-reset-all");
  await dialog("dialog.keys-reset-dialog").locator(".keys-dialog-cancel").click();
  await closed("dialog.keys-reset-dialog");

  // The macro library and its dialogs.
  await callout(2).click();
  await page.locator("#keys-subtab-recordMacro").click();
  await page.locator("button.macro-new").waitFor();
  await stop("keys-recordMacro");
  const macro = dialog("dialog.macro-dialog");
  await page.locator("button.macro-new").click();
  await macro.locator(".macro-naming-input").waitFor();
  await stop("macro-naming");
  await macro.locator(".macro-naming-input").fill(NAMES.macro);
  await macro.locator(".macro-naming-input").press("Enter");
  await macro.locator(".macro-mode-card").first().click();
  const record = macro.locator("button.macro-record");
  await record.click();
  await eventually(async () => (await record.getAttribute("aria-pressed")) === "true", "recording");
  await page.keyboard.press("a");
  await eventually(async () => (await macro.locator(".macro-cell").count()) === 3, "the recorded key");
  await stop("macro-recording");
  await record.click();
  await eventually(async () => (await record.getAttribute("aria-pressed")) === "false", "recording to stop");
  await macro.locator(".macro-cell").last().hover();
  await macro.locator(".macro-cell").last().locator(".macro-insert.after button").click();
  await macro.locator("[role=menuitem]").first().waitFor();
  await stop("macro-insert-menu");
  // A mouse button event, waiting for its button.
  await macro.locator("[role=menuitem]").first().click();
  await macro.locator(".macro-button-choice").waitFor();
  await stop("macro-mouse-choosing");
  await macro.locator(".macro-button-choice button").first().click();
  await macro.locator(".macro-button-choice").waitFor({ state: "detached" });
  await stop("macro-editor");
  await macro.locator("button.macro-reset").click();
  await page.locator(".macro-reset-bubble").waitFor();
  await stop("macro-reset-bubble");
  await page.keyboard.press("Escape");
  await macro.locator("button.macro-exit").click();
  await dialog("dialog.macro-exit-question").waitFor();
  await stop("macro-exit-question");
  await dialog("dialog.macro-exit-question").locator(".macro-save-exit").click();
  await page.locator(".notice-success").first().waitFor();
  await stop("macro-saved-notice");
  await closed("dialog.macro-dialog");
  await eventually(async () => (await page.locator(".macro-upload").count()) === 0, "the upload to end", 10000);

  await page.locator(".macro-row").first().locator(".macro-row-edit").click();
  await macro.locator("button.macro-record").waitFor();
  await stop("macro-edit");
  await macro.locator(".macro-name-field button").click();
  await macro.locator(".macro-name-input").waitFor();
  await stop("macro-rename");
  await page.keyboard.press("Escape");
  await macro.locator("button.macro-exit").click();
  await closed("dialog.macro-dialog");
  // A second create dialog named like the first: the duplicate is flagged.
  await page.locator("button.macro-new").click();
  await macro.locator(".macro-naming-input").fill(NAMES.macro);
  await eventually(async () => ((await macro.locator(".macro-name-taken").textContent()) ?? "") !== "", "the duplicate flag");
  await stop("macro-naming-duplicate");
  await macro.locator("button.macro-exit").click();
  await dialog("dialog.macro-exit-question").locator(".macro-direct-exit").click();
  await closed("dialog.macro-dialog");
  await stop("keys-macro-list");
  // The mode step comes once more, for its own look.
  await page.locator("button.macro-new").click();
  await macro.locator(".macro-naming-input").fill(NAMES.otherMacro);
  await macro.locator(".macro-naming-input").press("Enter");
  await macro.locator(".macro-mode-card").first().waitFor();
  await stop("macro-mode");
  await macro.locator("button.macro-exit").click();
  await dialog("dialog.macro-exit-question").locator(".macro-direct-exit").click();
  await closed("dialog.macro-dialog");

  // The other tabs.
  const tab = (key) => page.locator(`#tab-${key}`);
  await tab("mousedpi").click();
  await stop("dpi");
  await tab("mouseconfig").click();
  await stop("performance");
  await tab("mousesetting").click();
  await stop("others");
  await page.locator(".factory-button").click();
  await dialog("dialog.confirm-dialog").waitFor();
  await stop("others-factory-confirm");
  await dialog("dialog.confirm-dialog").locator(".button-outline").click();
  await closed("dialog.confirm-dialog");

  // The profile panel: create, the row's menu, rename and delete.
  await page.locator(".profile-create").click();
  await dialog("dialog.create-dialog").waitFor();
  await stop("profile-create");
  await page.keyboard.type(NAMES.profile);
  await dialog("dialog.create-dialog").locator(".button-primary").click();
  await closed("dialog.create-dialog");
  await page.locator(".profile-row", { hasText: NAMES.profile }).waitFor();
  await stop("profile-created-notice");
  const row = page.locator(".profile-row", { hasText: NAMES.profile });
  await row.locator(".profile-more-button").focus();
  await row.locator(".profile-menu").waitFor();
  await stop("profile-menu");
  await row.locator("[role=menuitem]").first().click();
  await dialog("dialog.profile-dialog").waitFor();
  await stop("profile-rename");
  await page.keyboard.press("Escape");
  await closed("dialog.profile-dialog");
  await row.locator(".profile-more-button").focus();
  await row.locator("[role=menuitem]").last().click();
  await dialog("dialog.profile-dialog").waitFor();
  await stop("profile-delete");
  await page.keyboard.press("Escape");
  await closed("dialog.profile-dialog");
}

// The walk on a server and browser of its own, which it stops afterwards; `check(page, place)`
// runs at each place. Fails unless every place was reached and the page threw nothing.
export async function visitEveryPlace(language, check) {
  const server = await startServer();
  const browser = await startBrowser();
  try {
    const seen = [];
    await walkViews(browser.page, server, language, async (place) => {
      seen.push(place);
      await check(browser.page, place);
    });
    assert.deepEqual([...seen].sort(), [...PLACES].sort(), "the walk reached every place");
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
    await server.stop();
  }
}

// Every page, tab, menu and dialog at the smallest and the largest window the views are made
// for (1280 x 720 and 2560 x 1440), at the desktop window's default size (1550 x 810) and as
// maximized on a 1366 x 768 screen (1366 x 700), in
// both languages, and at a device scale factor of 2: no interactive element or text outside
// the window or clipped by a box that does not scroll, no interactive element
// overlapping another, no page that scrolls as a whole, no text cut without an ellipsis and the
// whole text in a tooltip, no tab title on two lines. Each state is saved as a screenshot
// (sizes-<width>x<height>[@2x]-<language>-<state>.png).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, chooseLanguage, eventually, openDevicePage, openHome, screenshot, startBrowser, startServer } from "./harness.mjs";

const SIZES = [
  { width: 1280, height: 720, deviceScaleFactor: 1 },
  // The window maximized on a 1366 x 768 screen, below a panel and a title bar.
  { width: 1366, height: 700, deviceScaleFactor: 1 },
  { width: 1550, height: 810, deviceScaleFactor: 1 },
  { width: 2560, height: 1440, deviceScaleFactor: 1 },
  { width: 1280, height: 720, deviceScaleFactor: 2 },
];
const LANGUAGES = [
  { code: "zh", name: "简体中文" },
  { code: "en", name: "English" },
];
// A profile name of the full 20 characters, wider than its row.
const LONG_NAME = "MMMMMMMMMM MMMMMMMMM";

// What is wrong with the layout of the page as drawn now, as texts naming the elements. Runs
// in the page.
function layoutProblems() {
  const INTERACTIVE =
    "button, a[href], input:not([type=hidden]), select, textarea, [role=tab], [role=menuitem], [role=menuitemradio], [role=option], [role=slider], [role=switch], [tabindex]:not([tabindex='-1']), [draggable=true]";
  // Layers drawn above the page for a while: they may cover it, not each other.
  const POPUP = "[role=menu], .restore-menu, [popover], .notice";
  const problems = [];
  const name = (element) => {
    const text = (element.getAttribute("aria-label") || element.textContent || "").trim().replace(/\s+/g, " ").slice(0, 40);
    const classes = typeof element.className === "string" && element.className ? `.${element.className.trim().split(/\s+/).join(".")}` : "";
    return `${element.tagName.toLowerCase()}${classes} "${text}"`;
  };
  const modal = [...document.querySelectorAll("dialog[open]")].filter((dialog) => dialog.matches(":modal")).at(-1);
  const inScope = (element) => (modal ? modal.contains(element) : !element.closest("[inert]"));
  const shown = (element) =>
    element.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true }) && element.getClientRects().length > 0;
  const root = document.scrollingElement;
  if (root.scrollHeight > root.clientHeight + 1 || root.scrollWidth > root.clientWidth + 1)
    problems.push(`the page scrolls: ${root.scrollWidth} x ${root.scrollHeight} in ${root.clientWidth} x ${root.clientHeight}`);

  // What holds text of its own: it may not be cut either.
  const ownsText = (element) => [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "");
  const boxes = [];
  for (const element of document.querySelectorAll("body *")) {
    const interactive = element.matches(INTERACTIVE);
    if (!(interactive || ownsText(element)) || !inScope(element) || !shown(element)) continue;
    const rect = element.getBoundingClientRect();
    // Visually hidden helpers (a clipped pixel) are not drawn.
    if (rect.width <= 2 || rect.height <= 2) continue;
    // The part left by the boxes around it that clip: one that scrolls may hide a part of what
    // it holds, one that does not scroll may not.
    let left = rect.left;
    let top = rect.top;
    let right = rect.right;
    let bottom = rect.bottom;
    // An open dialog or popover is drawn in the top layer, clipped by none of the boxes around it.
    const layer = element.closest("dialog[open], :popover-open");
    for (let up = element.parentElement; up && up !== document.body && up !== layer?.parentElement; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.overflowX === "visible" && style.overflowY === "visible") continue;
      const clip = up.getBoundingClientRect();
      const scrolls =
        (/(auto|scroll)/.test(style.overflowY) && up.scrollHeight > up.clientHeight) || (/(auto|scroll)/.test(style.overflowX) && up.scrollWidth > up.clientWidth);
      const cut = left < clip.left - 0.5 || top < clip.top - 0.5 || right > clip.right + 0.5 || bottom > clip.bottom + 0.5;
      if (cut && !scrolls) problems.push(`${name(element)} is cut by ${name(up)}`);
      left = Math.max(left, clip.left);
      top = Math.max(top, clip.top);
      right = Math.min(right, clip.right);
      bottom = Math.min(bottom, clip.bottom);
      if (right - left <= 0 || bottom - top <= 0) break;
    }
    if (right - left <= 0 || bottom - top <= 0) continue; // scrolled out of its list
    if (left < -0.5 || top < -0.5 || right > innerWidth + 0.5 || bottom > innerHeight + 0.5)
      problems.push(`${name(element)} lies outside the window: ${Math.round(left)},${Math.round(top)} to ${Math.round(right)},${Math.round(bottom)}`);
    if (interactive) boxes.push({ element, left, top, right, bottom, popup: element.closest(POPUP) });
  }

  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i];
      const b = boxes[j];
      if (a.element.contains(b.element) || b.element.contains(a.element)) continue;
      if ((a.popup !== null) !== (b.popup !== null)) continue; // a menu over the page
      const width = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const height = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (width > 1 && height > 1) problems.push(`${name(a.element)} overlaps ${name(b.element)} by ${Math.round(width)} x ${Math.round(height)}`);
    }
  }

  // Text cut by its box: only with an ellipsis, and then the whole text is in a tooltip.
  for (const element of document.querySelectorAll("body *")) {
    if (!inScope(element) || !shown(element) || element.children.length > 0 && !element.matches(INTERACTIVE)) continue;
    const style = getComputedStyle(element);
    if (style.overflowX === "visible" || element.scrollWidth <= element.clientWidth + 1 || element.clientWidth === 0) continue;
    if (element.matches("input, textarea, select") || /(auto|scroll)/.test(style.overflowX)) continue;
    const text = element.textContent.trim();
    if (text === "") continue;
    if (style.textOverflow !== "ellipsis") problems.push(`the text of ${name(element)} is cut`);
    else if (!element.closest(`[title]`) || element.closest("[title]").getAttribute("title").trim() !== text.replace(/\s+/g, " ").trim())
      problems.push(`${name(element)} ends in an ellipsis without the whole text in a tooltip`);
  }

  // The tabs of a strip share one row.
  for (const list of document.querySelectorAll("[role=tablist]")) {
    const tops = [...list.querySelectorAll("[role=tab]")].filter((tab) => inScope(tab) && shown(tab)).map((tab) => Math.round(tab.getBoundingClientRect().top));
    if (new Set(tops).size > 1) problems.push(`the tabs of ${name(list)} take ${new Set(tops).size} rows`);
  }

  // A tab title is one line: the rectangles of its text share one line.
  for (const tab of document.querySelectorAll("[role=tab]")) {
    if (!inScope(tab) || !shown(tab)) continue;
    const rects = [];
    const walker = document.createTreeWalker(tab, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.textContent.trim() === "") continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      rects.push(...[...range.getClientRects()].filter((r) => r.width > 0));
    }
    if (rects.length === 0) continue;
    const centres = rects.map((r) => r.top + r.height / 2);
    if (Math.max(...centres) - Math.min(...centres) > 0.6 * Math.min(...rects.map((r) => r.height)))
      problems.push(`the tab ${name(tab)} wraps`);
  }
  return problems;
}

for (const size of SIZES) {
  const label = `${size.width}x${size.height}${size.deviceScaleFactor === 2 ? "@2x" : ""}`;
  describe(`every view at ${label}`, () => {
    let server;
    let browser;
    let page;
    const failures = [];

    before(async () => {
      server = await startServer();
      browser = await startBrowser(size);
      page = browser.page;
    });

    after(async () => {
      await browser?.close();
      await server?.stop();
    });

    // Checks the page as it is now and saves its picture.
    async function check(lang, state) {
      await animationsEnded(page);
      await screenshot(page, `sizes-${label}-${lang}-${state}`);
      for (const problem of await page.evaluate(layoutProblems)) failures.push(`${lang} ${state}: ${problem}`);
    }

    // The notices of what a step did, closed so that they do not cover the next state.
    async function closeNotices() {
      for (const close of await page.locator(".notice-close").all()) await close.click().catch(() => {});
      await eventually(async () => (await page.locator(".notice").count()) === 0, "the notices to close");
    }

    async function showTab(tab) {
      await page.locator(`#tab-${tab}`).click();
      await animationsEnded(page);
    }

    async function escapeDialog(selector) {
      await page.keyboard.press("Escape");
      await eventually(async () => (await page.locator(`${selector}[open]`).count()) === 0, `${selector} to close`);
    }

    for (const language of LANGUAGES) {
      test(`${language.code}: home, the device page's tabs, menus and dialogs`, async () => {
        failures.length = 0;
        const lang = language.code;
        await openHome(page, server);
        await chooseLanguage(page, language.name);
        await check(lang, "home");
        await page.locator(".language-button").click();
        await page.locator("#language-list").waitFor();
        await check(lang, "language-menu");
        await page.keyboard.press("Escape");
        await page.locator("button.add-device").click();
        await page.locator("dialog.chooser-dialog[open]").waitFor();
        await check(lang, "chooser");
        await escapeDialog("dialog.chooser-dialog");

        await openDevicePage(page);
        await check(lang, "keys");
        const callout = (position) => page.locator(`.callout[data-position="${position}"] .callout-box`);
        await callout(1).click();
        await page.locator(".function-panel").waitFor();
        for (const [tab, state] of [
          ["systemKey", "keys-system"],
          ["keyboardKey", "keys-keyboard"],
          ["order", "keys-order"],
          ["recordMacro", "keys-macro"],
        ]) {
          await page.locator(`#keys-subtab-${tab}`).click();
          await check(lang, state);
        }
        // A changed button: its restore menu, and the dialog of Reset to default.
        await page.locator("#keys-subtab-keyboardKey").click();
        await page.locator(".sub-tab-panel .palette-row", { hasText: /^F5$/ }).first().click();
        await eventually(async () => (await callout(1).locator(".callout-label").textContent()) === "F5", "F5 on the right button");
        // The changed callout still says which button it is, in the page's language.
        assert.equal(await callout(1).getAttribute("title"), { zh: "右键：F5", en: "Right button: F5" }[lang]);
        assert.equal(await callout(1).getAttribute("aria-label"), { zh: "右键：F5", en: "Right button: F5" }[lang]);
        await closeNotices();
        await callout(1).hover();
        await page.locator(".callout[data-position='1'] .restore-menu").waitFor();
        await check(lang, "keys-restore-menu");
        await page.mouse.move(0, 0);
        await page.locator(".reset-all-button").click();
        await page.locator("dialog.keys-reset-dialog[open]").waitFor();
        await check(lang, "keys-reset-dialog");
        await escapeDialog("dialog.keys-reset-dialog");

        // The macro dialogs: naming, the mode, the editor.
        await callout(1).click();
        await page.locator("#keys-subtab-recordMacro").click();
        await page.locator("button.macro-new").click();
        const dialog = page.locator("dialog.macro-dialog[open]");
        await dialog.locator(".macro-naming-input").waitFor();
        await check(lang, "macro-name");
        await dialog.locator(".macro-naming-input").fill(`${lang} macro`);
        await dialog.locator(".macro-naming-input").press("Enter");
        await dialog.locator(".macro-mode-card").first().waitFor();
        await check(lang, "macro-mode");
        await dialog.locator(".macro-mode-card").first().click();
        await dialog.locator("button.macro-record").waitFor();
        await check(lang, "macro-editor");
        await dialog.locator("button.macro-exit").click();
        const question = page.locator("dialog.macro-exit-question[open]");
        await eventually(async () => (await question.count()) > 0 || (await dialog.count()) === 0, "the question or the dialog's end");
        if (await question.count()) {
          await check(lang, "macro-exit-question");
          await question.locator(".macro-direct-exit").click();
        }
        await eventually(async () => (await dialog.count()) === 0, "the macro dialog to close");

        // Back to the factory functions for the next language.
        await page.locator(".reset-all-button").click();
        await page.locator("dialog.keys-reset-dialog[open] .keys-dialog-reset").click();
        await eventually(async () => (await callout(1).locator(".callout-label").textContent()) !== "F5", "every button restored");
        await closeNotices();

        for (const tab of ["mousedpi", "mouseconfig", "mousesetting"]) {
          await showTab(tab);
          await check(lang, `tab-${tab}`);
        }
        await page.locator(".factory-button").click();
        await page.locator("dialog.confirm-dialog[open]").waitFor();
        await check(lang, "factory-dialog");
        await escapeDialog("dialog.confirm-dialog");

        // The profile panel: a profile with a long name, its menu, its dialogs.
        await page.locator(".profile-create").click();
        const create = page.locator("dialog.create-dialog[open]");
        await create.waitFor();
        await create.locator("input").fill(LONG_NAME);
        await check(lang, "profile-create");
        await create.locator("button[type=submit]").click();
        await eventually(async () => (await page.locator(".profile-row").count()) === 2, "the new profile");
        await closeNotices();
        const row = page.locator(".profile-row").nth(1);
        await row.locator(".profile-more-button").hover();
        await row.getByRole("menuitem").first().waitFor();
        await check(lang, "profile-menu");
        await row.getByRole("menuitem").first().click();
        await page.locator("dialog[open]:has(#rename-title)").waitFor();
        await check(lang, "profile-rename");
        await page.keyboard.press("Escape");
        await row.locator(".profile-more-button").hover();
        await row.getByRole("menuitem").last().click();
        const remove = page.locator("dialog[open]:has(#delete-title)");
        await remove.waitFor();
        await check(lang, "profile-delete");
        await remove.locator(".button-danger").click();
        await eventually(async () => (await page.locator(".profile-row").count()) === 1, "the profile to go");
        await closeNotices();
        await showTab("mousekey");

        if (failures.length > 0) assert.fail(`layout faults at ${label}:\n${failures.join("\n")}`);
        assert.deepEqual(browser.errors, []);
      });
    }
  });
}

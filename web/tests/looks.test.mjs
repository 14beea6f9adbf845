// Looks of the device page that a user compares with the real thing, measured in Chromium on
// the drawn page: the macro sub-tab's tip and "Create macro", the macro dialogs' notices after a
// real save, where the profile panel's notices sit, the Create button on hover, the theme's
// check boxes and radio buttons, the wake-up labels, the restore menu's width, and the
// mouse picture under the callouts' dots for both model files.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, startProgramAndBrowser } from "./harness.mjs";

const ACCENT = "rgb(255, 80, 25)";

let server;
let browser;
let page;

before(async () => {
  ({ server, browser, page } = await startProgramAndBrowser());
  await openHome(page, server);
  await chooseLanguage(page, "English");
  await openDevicePage(page);
});

after(() => closeAll(browser, server));

const box = async (locator) => {
  const found = await locator.boundingBox();
  assert.ok(found, "the element has a box");
  return found;
};

const style = (locator, property, pseudo) => locator.evaluate((element, [name, which]) => getComputedStyle(element, which)[name], [property, pseudo ?? null]);

// The width the text of `element` takes on one line, whatever box holds it.
const textWidth = (locator) =>
  locator.evaluate((element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return range.getBoundingClientRect().width;
  });

const callout = (position) => page.locator(`.callout[data-position="${position}"] .callout-box`);

async function selectRightButton() {
  if ((await callout(1).getAttribute("aria-pressed")) !== "true") await callout(1).click();
  await page.locator(".function-panel").waitFor();
}

describe("looks of the key tab (en_US)", () => {
  test("the macro sub-tab: a 14 px semibold white tip 16 px above Create macro, which has its 20 px plus sign at weight 400", async () => {
    await selectRightButton();
    await page.getByRole("tab", { name: "Macro", exact: true }).click();
    const tip = page.locator(".macro-tip");
    const button = page.locator("button.macro-new");
    await button.waitFor();
    // Entrances move and scale what they show: measure once they have ended.
    await animationsEnded(page);
    assert.deepEqual(
      [await style(tip, "fontSize"), await style(tip, "fontWeight"), await style(tip, "color")],
      ["14px", "600", "rgb(255, 255, 255)"],
    );
    const tipBox = await box(tip);
    const buttonBox = await box(button);
    assert.equal(Math.round(buttonBox.y - (tipBox.y + tipBox.height)), 16);
    const listBox = await box(page.locator(".macro-list"));
    assert.equal(Math.round(listBox.y - (buttonBox.y + buttonBox.height)), 16);

    assert.equal(await style(button, "fontWeight"), "400");
    const plus = await box(button.locator("svg"));
    assert.deepEqual([plus.width, plus.height], [20, 20]);
    // The sign stands before the words, both centred in the button.
    const words = await button.evaluate((element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      range.setStartAfter(element.querySelector("svg"));
      return range.getBoundingClientRect();
    });
    assert.ok(plus.x + plus.width <= words.x, "the plus sign is left of the text");
    const middle = buttonBox.x + buttonBox.width / 2;
    assert.ok(Math.abs((plus.x + words.x + words.width) / 2 - middle) < 2, "sign and text are centred together");
    await screenshot(page, "looks-en_US-macro-panel");
  });

  test("the restore menu is 120 px wide or as wide as its text on one line; only a text past 220 px wraps", async () => {
    await page.getByRole("tab", { name: "System", exact: true }).click();
    await page.locator(".sub-tab-panel").getByRole("button", { name: "Forward", exact: true }).click();
    await eventually(async () => (await callout(1).locator(".callout-label").textContent()) === "Forward", "the new label");
    await callout(1).hover();
    const menu = page.locator('.callout[data-position="1"] .restore-menu');
    const item = menu.locator(".restore-menu-item");
    await menu.waitFor();
    const fits = () => item.evaluate((element) => element.scrollWidth <= element.clientWidth);
    const lines = () =>
      item.evaluate((element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
      });
    assert.ok((await box(menu)).width >= 120, "at least 120 px wide");
    assert.ok(await fits(), "the text is not cut");
    assert.equal(await lines(), 1, "\"Restore defaults\" on one line");
    const shortHeight = (await box(menu)).height;
    await screenshot(page, "looks-en_US-restore-menu");

    // As a longer translation would be.
    await item.evaluate((element) => {
      element.textContent = "Restore the factory function of this button";
    });
    assert.equal((await box(menu)).width, 220);
    assert.ok(await fits(), "the longer text is not cut");
    assert.ok((await box(menu)).height > shortHeight, "the longer text wraps onto more lines");
    await page.mouse.move(5, 400);
    await eventually(async () => (await menu.count()) === 0, "the menu to close");
  });
});

// The model files' layouts, as the page would get them from a mouse of that model.
const modelFile = (name) => JSON.parse(readFileSync(new URL(`../../resources/${name}.json`, import.meta.url), "utf8"));

// Makes a page's "keys" state say `picture` with `model`'s layout, as a mouse of that model
// would: the core knows only the one model the catalogue names.
async function presentModel(target, model, picture) {
  const layout = modelFile(model).keysLayout;
  const rewrite = (keys) => {
    if (Array.isArray(keys.callouts)) keys.callouts = keys.callouts.map((callout) => ({ ...callout, layout: layout[callout.position] }));
    if ("picture" in keys) keys.picture = picture;
  };
  await target.routeWebSocket(/\/rpc$/, (ws) => {
    const server = ws.connectToServer();
    const keysAnswers = new Set();
    ws.onMessage((message) => {
      const request = JSON.parse(message);
      if (request.method === "keys.state") keysAnswers.add(request.id);
      server.send(message);
    });
    server.onMessage((message) => {
      const data = JSON.parse(message);
      if (keysAnswers.delete(data.id) && data.result) rewrite(data.result);
      else if (data.event === "keys.changed") rewrite(data.data);
      else return ws.send(message);
      ws.send(JSON.stringify(data));
    });
  });
}

// For each dot: its centre in the picture's own coordinates, and the positions of the button
// shapes that contain it.
const dotsInPicture = (target) =>
  target.evaluate(() => {
    const svg = document.querySelector(".mouse-picture svg");
    const shapes = [...svg.querySelectorAll("path.mouse-button")];
    const toPicture = svg.getScreenCTM().inverse();
    return [...document.querySelectorAll(".callout-dot")].map((dot) => {
      const r = dot.getBoundingClientRect();
      const centre = new DOMPoint(r.x + r.width / 2, r.y + r.height / 2).matrixTransform(toPicture);
      return {
        centre: [Math.round(centre.x), Math.round(centre.y)],
        inside: shapes.filter((shape) => shape.isPointInFill(centre)).map((shape) => Number(shape.dataset.position)),
      };
    });
  });

describe("the mouse picture fits each model file's layout", () => {
  for (const [model, picture] of [
    ["mouse_info_n6", "mouse_n6"],
    ["mouse_info_w612", "mouse_w612"],
  ]) {
    test(`${model}: each dot lies on its own button's shape and on no other`, async () => {
      const target = await browser.context.newPage();
      try {
        // The page's own state for the catalogue's model; the other model through its layout.
        if (model !== "mouse_info_n6") await presentModel(target, model, picture);
        await openHome(target, server);
        await openDevicePage(target);
        await target.locator(`.mouse-picture[data-picture="${picture}"] svg path.mouse-button`).first().waitFor();
        await animationsEnded(target);
        assert.equal(await target.locator(".mouse-picture svg path.mouse-button").count(), 5);
        const dots = await dotsInPicture(target);
        const expected = modelFile(model).keysLayout.map((entry) => [entry.keyDotLeft + 6, entry.keyDotTop + 6]);
        assert.deepEqual(
          dots.map((dot) => dot.centre),
          expected,
          "the dots sit where the layout puts them",
        );
        dots.forEach((dot, position) => assert.deepEqual(dot.inside, [position], `the dot of button ${position} at ${dot.centre}`));
        await screenshot(target, `picture-${picture}`);
      } finally {
        await target.close();
      }
    });
  }

  test("a changed callout keeps which button it is: its tooltip and accessible name", async () => {
    await page.bringToFront();
    await selectRightButton();
    await page.getByRole("tab", { name: "Keyboard", exact: true }).click();
    await page.locator(".sub-tab-panel .palette-row", { hasText: /^F5$/ }).first().click();
    await eventually(async () => (await callout(1).locator(".callout-label").textContent()) === "F5", "the F5 label");
    assert.equal(await callout(1).getAttribute("title"), "Right button: F5");
    await page.getByRole("button", { name: "Right button: F5", exact: true }).waitFor();
    assert.equal(await callout(3).getAttribute("title"), "Back side button: Backward");
    // Back to its factory function for the tests that follow.
    await callout(1).hover();
    await page.locator(".callout[data-position='1'] .restore-menu-item").click();
    await eventually(async () => (await callout(1).getAttribute("title")) === "Right button: Right button", "the right button restored");
    // Restoring cleared the selection; the tests that follow work in the function panel.
    await selectRightButton();
  });
});

describe("looks of notices (en_US)", () => {
  // The success notice's mark, which a failure's must differ from.
  let successMark;
  const dialog = () => page.locator("dialog.macro-dialog[open]");
  const dialogNotice = (status, text) => page.locator(`.notices-macro-dialog .notice-${status}`, { hasText: text });

  // What makes the dialogs' look: frame, corners, the mark before the text, and a box no wider
  // than mark and text need.
  async function dialogLook(notice) {
    const title = notice.locator(".notice-title");
    const [noticeBox, titleBox, width] = [await box(notice), await box(title), await textWidth(title)];
    const px = async (name) => Number.parseFloat(await style(notice, name));
    const frame = (await px("paddingLeft")) + (await px("paddingRight")) + (await px("borderLeftWidth")) + (await px("borderRightWidth"));
    const mark = Number.parseFloat(await style(notice, "width", "::before"));
    const gap = await px("columnGap");
    return {
      border: [await style(notice, "borderTopWidth"), await style(notice, "borderTopStyle"), await style(notice, "borderTopColor")],
      radius: await style(notice, "borderTopLeftRadius"),
      fitted: Math.abs(noticeBox.width - (frame + mark + gap + width)) < 1.5,
      markBefore: mark > 0 && titleBox.x >= noticeBox.x + mark,
      markImage: await style(notice, "backgroundImage", "::before"),
      top: noticeBox.y,
    };
  }

  test("a save in the create dialog: the notice is a box fitted to its text with a faint blue frame and a mark", async () => {
    await page.getByRole("tab", { name: "Macro", exact: true }).click();
    await page.locator("button.macro-new").click();
    await dialog().locator(".macro-naming-input").fill("Alpha");
    await dialog().locator(".macro-naming-input").press("Enter");
    await dialog().locator(".macro-mode-card").first().click();
    await dialog().locator("button.macro-record").waitFor();
    await dialog().locator("button.macro-save").click();
    const notice = dialogNotice("success", "Save successful");
    await notice.waitFor();
    const look = await dialogLook(notice);
    assert.deepEqual(look.border, ["1px", "solid", "rgba(0, 102, 255, 0.2)"]);
    assert.equal(look.radius, "4px");
    assert.ok(look.fitted, "the box is as wide as its mark and text");
    assert.ok(look.markBefore, "the mark stands before the text");
    assert.match(look.markImage, /^url\("data:image\/svg\+xml,/);
    await screenshot(page, "looks-en_US-dialog-notice");
    successMark = look.markImage;
    await eventually(async () => (await page.locator(".macro-upload").count()) === 0, "the upload to end", 10000);
    await dialog().locator("button.macro-exit").click();
    await eventually(async () => (await dialog().count()) === 0, "the dialog to close");
  });

  test("saveFail keeps the dialogs' box, with a mark that is not the success mark", async () => {
    await page.locator("button.macro-new").click();
    await dialog().locator(".macro-naming-input").waitFor();
    // A name typed but never entered: exit asks, and saving it fails.
    await dialog().locator(".macro-naming-input").fill("Half");
    await dialog().locator("button.macro-exit").click();
    await page.locator("dialog.macro-exit-question[open] button.macro-save-exit").click();
    const notice = dialogNotice("error", "Save fail");
    await notice.waitFor();
    const look = await dialogLook(notice);
    assert.deepEqual(look.border, ["1px", "solid", "rgba(0, 102, 255, 0.2)"]);
    assert.equal(look.radius, "4px");
    assert.ok(look.fitted && look.markBefore);
    assert.ok(successMark, "the success mark was measured first");
    assert.notEqual(look.markImage, successMark, "a failure does not carry the success mark");
    assert.equal(await notice.getAttribute("role"), "alert");
  });

  test("the profile panel's notices sit 60 px from the top, below the header", async () => {
    await page.locator(".profile-create").click();
    const create = page.locator("dialog.create-dialog[open]");
    await create.locator("input").fill("Looks");
    await create.getByRole("button", { name: "Confirm" }).click();
    const notice = page.locator(".notice-success", { hasText: "Configuration created successfully" });
    await notice.waitFor();
    assert.equal((await box(notice)).y, 60);
    const header = await box(page.locator(".device-header"));
    assert.ok((await box(notice)).y >= header.y + header.height, "the notice leaves the header free");
    await notice.locator(".notice-close").click();

    // The panel's other notices (a rename) keep the page's place at the top, above the header.
    const row = page.locator(".profile-row").last();
    await row.locator(".profile-more-button").hover();
    await row.getByRole("menuitem", { name: "Rename" }).click();
    const rename = page.locator("dialog.profile-dialog.large[open]:has(#rename-title)");
    await rename.locator("input").fill("Looks 2");
    await rename.getByRole("button", { name: "Confirm" }).click();
    const renamed = page.locator(".notice-success", { hasText: "Name modification successful" });
    await renamed.waitFor();
    assert.ok((await box(renamed)).y < header.y + header.height, "a rename notice stays at the top");
    await renamed.locator(".notice-close").click();
  });
});

describe("looks of the settings (en_US)", () => {
  test("Create turns orange on hover", async () => {
    const create = page.locator(".profile-create");
    await create.hover();
    await eventually(async () => (await style(create, "backgroundColor")) === "rgb(255, 165, 0)", "the hover colour");
    await page.mouse.move(5, 700);
  });

  test("check boxes and radio buttons have the accent border unchecked too; the wake-up labels keep 8 px more", async () => {
    await page.locator("#tab-mouseconfig").click();
    await page.locator(".perf-card").first().waitFor();
    // Entrances move and scale what they show: measure once they have ended.
    await animationsEnded(page);
    const neverSleep = page.locator(".perf-never-sleep input");
    const [forward, reverse] = [0, 1].map((i) => page.locator("#perf-scroll-title ~ .perf-choices input").nth(i));
    assert.equal(await neverSleep.isChecked(), false);
    assert.equal(await reverse.isChecked(), false);
    for (const unchecked of [neverSleep, reverse]) {
      assert.equal(await style(unchecked, "borderTopColor"), ACCENT);
      assert.notEqual(await style(unchecked, "backgroundColor"), ACCENT, "unchecked is not filled");
    }
    assert.ok(await forward.isChecked());
    assert.equal(await style(forward, "borderTopColor"), ACCENT);
    assert.equal(await style(forward, "backgroundColor"), ACCENT);

    // Space between a radio button and its label, in the scroll card and in the wake-up card.
    const spacing = (title) =>
      page.locator(`${title} ~ .perf-choices .perf-choice`).first().evaluate((label) => {
        const radio = label.querySelector("input").getBoundingClientRect();
        return label.querySelector("span").getBoundingClientRect().x - (radio.x + radio.width);
      });
    assert.equal(await spacing("#perf-wake-title"), (await spacing("#perf-scroll-title")) + 8);
    await screenshot(page, "looks-en_US-performance");
  });
});

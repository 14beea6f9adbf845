// The home screen and the device page in Chromium against `kt508wx --serve --simulate`:
// granting through the chooser, the device page with its connect sequence on the wire, tabs
// and their entrances, the factory reset, the badge, the language switch and the way back.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, closeAll, eventually, screenshot, settled, startProgramAndBrowser } from "./harness.mjs";

const CONNECT_COMMANDS = ["f003", "f030", "f008", "f00e"];
const commandsOf = (lines) => lines.map((line) => line.slice(0, 4));

let server;
let browser;
let page;

before(async () => {
  ({ server, browser, page } = await startProgramAndBrowser());
  // Every Web Animation started, with the element's tab panel: entrances are told apart
  // from the page's other animations and counted however quickly they end.
  await page.addInitScript(() => {
    window.ktAnimations = [];
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (keyframes, options) {
      window.ktAnimations.push({ panel: this.closest("[role=tabpanel]")?.id ?? null, first: JSON.stringify(keyframes[0]) });
      return animate.call(this, keyframes, options);
    };
  });
});

after(() => closeAll(browser, server));

const addButton = () => page.locator("button.add-device");
const status = () => page.locator(".home-status");
const cards = () => page.locator(".device-card");

async function openHome() {
  await page.goto(server.startUrl);
  await eventually(async () => (await addButton().getAttribute("aria-busy")) === "false", "the device list");
}

describe("home screen", () => {
  test("first start: zh_CN, the add-device button and a count of 0; listing opens no chooser", async () => {
    await openHome();
    assert.equal(await page.locator("html").getAttribute("lang"), "zh");
    assert.equal((await addButton().textContent()).trim(), "添加新设备");
    assert.equal(await status().textContent(), "当前发现 0 个设备");
    assert.equal(await page.locator(".home-tip").textContent(), "仅支持Chrome和Edge浏览器");
    assert.equal(await cards().count(), 0);
    assert.equal(await page.locator("dialog.chooser-dialog[open]").count(), 0);
    assert.equal(await page.locator(".language-button").textContent(), "简体中文");
    await screenshot(page, "home-zh_CN-empty");
  });

  test("cancelling the chooser leaves the list; Escape refuses and gives the focus back", async () => {
    await addButton().click();
    const dialog = page.locator("dialog.chooser-dialog[open]");
    await dialog.waitFor();
    assert.match(await dialog.locator(".chooser-name").first().textContent(), /KT508WX/);
    await screenshot(page, "home-zh_CN-chooser");
    // The chooser speaks the page's language.
    assert.deepEqual(await dialog.locator(".dialog-buttons button").allTextContents(), ["连接", "取消"]);
    await dialog.getByRole("button", { name: "取消" }).click();
    await dialog.waitFor({ state: "detached" }).catch(() => undefined);
    await eventually(async () => (await page.locator("dialog.chooser-dialog[open]").count()) === 0, "the chooser to close");
    await eventually(async () => (await addButton().getAttribute("aria-busy")) === "false", "the button to be free again");
    assert.equal(await cards().count(), 0);
    assert.equal(await status().textContent(), "当前发现 0 个设备");

    // From the keyboard: Enter opens, Escape refuses.
    await addButton().focus();
    await page.keyboard.press("Enter");
    await page.locator("dialog.chooser-dialog[open]").waitFor();
    await page.keyboard.press("Escape");
    await eventually(async () => (await page.locator("dialog.chooser-dialog[open]").count()) === 0, "Escape to close the chooser");
    await eventually(async () => (await addButton().getAttribute("aria-busy")) === "false", "the button to be free again");
    assert.equal(await cards().count(), 0);
    assert.ok(await addButton().evaluate((element) => element === document.activeElement));
  });

  test("granting through the chooser adds the card at once", async () => {
    await addButton().click();
    const dialog = page.locator("dialog.chooser-dialog[open]");
    await dialog.waitFor();
    await dialog.getByRole("button", { name: "连接" }).click();
    await cards().first().waitFor();
    assert.equal(await cards().count(), 1);
    assert.equal(await page.locator(".device-card-name").textContent(), "KT508WX");
    assert.equal(await page.locator(".device-card img").getAttribute("alt"), "设备图片");
    await eventually(async () => (await status().textContent()) === "当前发现 1 个设备", "the count of 1");
    await screenshot(page, "home-zh_CN");
  });

  test("the language switch relabels at once, closes the list and is kept", async () => {
    await page.locator(".language-button").click();
    const list = page.locator("#language-list");
    await list.waitFor();
    await screenshot(page, "home-zh_CN-language-menu");
    await list.getByRole("menuitemradio", { name: "English" }).click();
    await eventually(async () => (await addButton().textContent()).trim() === "Add new device", "the English label");
    assert.equal(await status().textContent(), "Found 1 devices");
    assert.equal(await page.locator(".home-tip").textContent(), "Only supports Chrome and Edge browsers");
    assert.equal(await page.locator("html").getAttribute("lang"), "en");
    assert.ok(await list.isHidden());
    await openHome();
    assert.equal((await addButton().textContent()).trim(), "Add new device");
    await screenshot(page, "home-en_US");
    // Escape closes the list without a change.
    await page.locator(".language-button").click();
    await page.keyboard.press("Escape");
    assert.ok(await list.isHidden());
    assert.equal(await page.locator(".language-button").textContent(), "English");
  });
});

describe("device page", () => {
  test("a card opens the device page and the connect sequence's frames are on the wire", async () => {
    const before = server.wire().length;
    await cards().first().click();
    await page.waitForURL((url) => url.pathname === "/detail/");
    assert.equal(new URL(page.url()).searchParams.get("productName"), "KT508WX");
    await page.locator(".device-frame").waitFor();
    await eventually(() => {
      const sent = commandsOf(server.wire().slice(before));
      return CONNECT_COMMANDS.every((command) => sent.includes(command));
    }, "the connect sequence");
    assert.equal(await page.locator(".back-title").textContent(), "My device");
    assert.equal(await page.locator(".display-name").textContent(), "KT508WX");
    assert.equal(await page.locator(".tab.selected").textContent(), "Key remapping");
    assert.equal(await page.locator(".device-header .logo").getAttribute("alt"), "logo");
  });

  test("the cable badge shows the cable icon and its text", async () => {
    const badge = page.locator(".connection-badge");
    await eventually(async () => (await badge.getAttribute("data-mode")) === "wired", "the wired mode");
    assert.match(await badge.locator("img").getAttribute("src"), /\/svgs\/mode_usb\.svg$/);
    assert.equal(await badge.locator("img").getAttribute("alt"), "USB connection mode");
    assert.equal(await badge.textContent(), "Wired");
  });

  test("tabs switch and play the content entrance each time", async () => {
    const entrances = (tab) =>
      page.evaluate((panel) => window.ktAnimations.filter((a) => a.panel === panel && a.first.includes("scale(0.5)")).length, `panel-${tab}`);
    for (const [tab, title] of [
      ["mousedpi", "DPI"],
      ["mouseconfig", "Performance"],
      ["mousesetting", "Others"],
      ["mousedpi", "DPI"],
    ]) {
      const before = await entrances(tab);
      await page.locator(`#tab-${tab}`).click();
      assert.equal(await page.locator(".tab.selected").textContent(), title);
      assert.ok(await page.locator(`#panel-${tab}`).isVisible());
      assert.equal(await page.locator(".tab-panel:not([hidden])").count(), 1);
      // Starts from half size and transparent, on the next display frame.
      await eventually(async () => (await entrances(tab)) > before, `${tab} to play its entrance`);
      await animationsEnded(page);
      await screenshot(page, `detail-en_US-${tab}`);
    }
    // From the keyboard: arrows move between tabs.
    await page.locator("#tab-mousedpi").focus();
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.locator(".tab.selected").textContent(), "Performance");
  });

  test("the factory reset sends nothing before the confirmation, then settings and buttons, then its notice", async () => {
    await page.locator("#tab-mousesetting").click();
    await animationsEnded(page);
    const before = server.wire().length;
    await page.locator(".factory-button").click();
    const dialog = page.locator("dialog.confirm-dialog[open]");
    await dialog.waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Restore");
    await screenshot(page, "detail-en_US-reset-dialog");
    await page.keyboard.press("Escape");
    await eventually(async () => (await page.locator("dialog.confirm-dialog[open]").count()) === 0, "Escape to close");
    assert.ok(await page.locator(".factory-button").evaluate((element) => element === document.activeElement));
    await page.locator(".factory-button").click();
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await settled(page, server);
    assert.deepEqual(server.wire().slice(before), []);

    await page.locator(".factory-button").click();
    await dialog.getByRole("button", { name: "Restore" }).click();
    const notice = page.locator(".notice-success");
    await notice.waitFor();
    assert.equal(await notice.locator(".notice-title").textContent(), "Restore factory settings");
    assert.equal(await notice.locator(".notice-description").textContent(), "Mouse reset");
    const sent = commandsOf(server.wire().slice(before));
    const settings = sent.indexOf("f00f");
    const buttons = sent.lastIndexOf("f009");
    assert.ok(settings >= 0 && buttons > settings, sent.join(" "));
    await eventually(async () => (await page.locator("dialog.confirm-dialog[open]").count()) === 0, "the dialog to close");
    await screenshot(page, "detail-en_US-reset-notice");
  });

  test("the back group returns home, where the list loads again", async () => {
    await page.locator(".back-group").click();
    await page.waitForURL((url) => url.pathname === "/" || url.pathname === "/index.html");
    await cards().first().waitFor();
    assert.equal(await status().textContent(), "Found 1 devices");
  });

  test("in zh_CN the device page is in Chinese", async () => {
    await page.locator(".language-button").click();
    await page.locator("#language-list").getByRole("menuitemradio", { name: "简体中文" }).click();
    await eventually(async () => (await addButton().textContent()).trim() === "添加新设备", "the Chinese label");
    await cards().first().click();
    await page.locator(".device-frame").waitFor();
    assert.equal(await page.locator(".back-title").textContent(), "我的设备");
    await eventually(async () => (await page.locator(".connection-badge").textContent()) === "有线连接", "the Chinese badge");
    await animationsEnded(page);
    await screenshot(page, "detail-zh_CN-mousekey");
    for (const tab of ["mousedpi", "mouseconfig", "mousesetting"]) {
      await page.locator(`#tab-${tab}`).click();
      await animationsEnded(page);
      await screenshot(page, `detail-zh_CN-${tab}`);
    }
    assert.equal(await page.locator(".factory-button").textContent(), "恢复出厂");
  });

  test("the pages ran without script errors", () => {
    assert.deepEqual(browser.errors, []);
  });
});

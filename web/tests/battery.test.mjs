// The mouse's battery and the permission word where the user looks, in Chromium against
// `kt508wx --serve --simulate`, driven by the simulated mouse's control lines: the home card
// and the device page's badge follow `battery N [charging]`, show nothing while the level is
// unknown, and a mouse whose opening is refused makes the home screen say how to allow it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, startProgramAndBrowser } from "./harness.mjs";

let server;
let browser;
let page;

before(async () => {
  ({ server, browser, page } = await startProgramAndBrowser());
  await openHome(page, server);
});

after(() => closeAll(browser, server));

// What a badge shows: its text, level, charging mark and picture (a background image).
async function badgeOf(locator) {
  if ((await locator.count()) === 0) return null;
  return locator.evaluate((element) => ({
    text: element.textContent,
    level: element.dataset.level,
    charging: element.dataset.charging,
    label: element.getAttribute("aria-label"),
    picture: (getComputedStyle(element.querySelector(".battery-picture")).backgroundImage.match(/svgs\/(battery_\w+)\.svg/) ?? [])[1],
  }));
}

const cardBadge = () => page.locator(".device-card .battery-badge");
const headerBadge = () => page.locator(".device-status .battery-badge");

async function badgeBecomes(locator, expected, what) {
  return eventually(async () => {
    const badge = await badgeOf(locator);
    return badge && Object.entries(expected).every(([key, value]) => badge[key] === value) && badge;
  }, what);
}

async function shots(name) {
  for (const [width, height] of [
    [1550, 810],
    [1280, 720],
  ]) {
    await page.setViewportSize({ width, height });
    await screenshot(page, `${name}-${width}x${height}`);
  }
  await page.setViewportSize({ width: 1550, height: 810 });
}

describe("battery", () => {
  test("the home card shows the level the mouse reports, the charging picture while it charges", async () => {
    // The watch read it when the mouse was granted; no page has been open.
    await badgeBecomes(cardBadge(), { text: "80%", picture: "battery_75", charging: "false", label: "电量 80%" }, "the card's battery");
    for (const [line, expected] of [
      ["battery 45", { text: "45%", level: "45", picture: "battery_50", charging: "false" }],
      ["battery 15", { text: "15%", picture: "battery_5" }],
      ["battery 12 charging", { text: "12%", picture: "battery_charge", charging: "true", label: "电量 12%, 充电中" }],
    ]) {
      server.control(line);
      await badgeBecomes(cardBadge(), expected, `the card after "${line}"`);
    }
    await shots("battery-home-zh_CN");
    await chooseLanguage(page, "English");
    await badgeBecomes(cardBadge(), { text: "12 %", label: "Battery 12 %, Charging" }, "the English card");
    await shots("battery-home-en_US");
  });

  test("the device page shows it beside the connection badge and follows every report", async () => {
    server.control("battery 85");
    await openDevicePage(page);
    await badgeBecomes(headerBadge(), { text: "85 %", picture: "battery_75", charging: "false" }, "the header's battery");
    assert.equal(await page.locator(".device-status .connection-badge").textContent(), "Wired");
    // Side by side on the tab bar's row, the battery first, neither over a tab (measured once
    // the tab bar's entrance has ended).
    await eventually(() => page.evaluate(() => document.getAnimations().length === 0), "the entrances to end");
    const [battery, connection, lastTab] = await Promise.all(
      [headerBadge(), page.locator(".connection-badge"), page.locator("#tab-mousesetting")].map((l) => l.boundingBox()),
    );
    assert.ok(battery.x + battery.width <= connection.x, "the battery is left of the connection badge");
    assert.ok(lastTab.x + lastTab.width <= battery.x, "the badges leave the last tab free");
    for (const [line, expected] of [
      ["battery 100", { text: "100 %", picture: "battery_100" }],
      ["battery 30 charging", { text: "30 %", picture: "battery_charge", charging: "true" }],
      ["battery 3", { text: "3 %", picture: "battery_5", charging: "false" }],
    ]) {
      server.control(line);
      await badgeBecomes(headerBadge(), expected, `the header after "${line}"`);
    }
    server.control("battery 64");
    await badgeBecomes(headerBadge(), { text: "64 %", picture: "battery_75" }, "64 %");
    await shots("battery-detail-en_US");
  });

  test("a level the mouse does not know shows nothing, never 0 %", async () => {
    server.control("battery 0");
    await eventually(async () => (await headerBadge().count()) === 0, "the header's badge to go");
    assert.equal(await page.locator(".device-status .connection-badge").count(), 1, "the connection badge stays");
    assert.ok(!(await page.locator(".device-status").textContent()).includes("0 %"));
    server.control("battery 50 charging");
    await badgeBecomes(headerBadge(), { text: "50 %", picture: "battery_charge" }, "the badge back");
  });

  test("the Others tab turns the low-battery notifications off and keeps the choice", async () => {
    await page.locator("#tab-mousesetting").click();
    const toggle = page.getByRole("switch", { name: "Low battery notifications" });
    await eventually(async () => (await toggle.isEnabled()) && (await toggle.isChecked()), "the switch, on");
    await toggle.click();
    await eventually(async () => !(await toggle.isChecked()), "the switch, off");
    await shots("battery-others-en_US");
    await page.reload();
    await page.locator("#tab-mousesetting").click();
    await eventually(async () => (await toggle.isEnabled()) && !(await toggle.isChecked()), "the stored choice after a reload");
    await toggle.click();
    await eventually(async () => await toggle.isChecked(), "the switch, on again");
  });
});

describe("permission", () => {
  test("a mouse whose node cannot be opened: the card leads to the word, its page shows nothing of it", async () => {
    await page.goto(server.startUrl);
    await page.locator(".device-card").first().waitFor();
    server.control("deny-open on");
    server.control("unplug");
    server.control("plug");
    const notice = page.locator(".home .access-denied");
    await notice.waitFor({ timeout: 10000 });
    assert.equal(await notice.locator("h2").textContent(), "KT508WX cannot be opened");
    assert.match(await notice.locator("p").first().textContent(), /^This user may not open its device node sim:\d+\.$/);
    // No package here: the fix is the rule it installs, one import per vendor and the grant.
    assert.match(await notice.textContent(), /Install the kt508wx package/);
    const rule = await notice.locator("pre").textContent();
    assert.match(rule, /^(ACTION!="remove", SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="[0-9a-f]{4}", IMPORT\{program\}="kt508wx-hidraw-probe %S%p"\n)+SUBSYSTEM=="hidraw", ENV\{KT508WX_CONFIG_INTERFACE\}=="1", TAG\+="uaccess"$/);
    assert.ok(!(await notice.textContent()).includes("build/"), "no build folder is named");
    const card = page.locator(".device-card");
    assert.equal(await card.count(), 1, "the card stays");
    assert.equal(await card.locator(".device-card-denied").textContent(), "Cannot be opened");
    assert.equal(await cardBadge().count(), 0, "no battery from a mouse that cannot be read");
    // The card leads to the word, not to a page of values the mouse did not give.
    await card.click();
    await eventually(() => page.evaluate(() => document.activeElement?.classList.contains("access-denied")), "the word to take the focus");
    assert.equal(new URL(page.url()).pathname, "/", "still home");
    await shots("permission-home-en_US");
    await chooseLanguage(page, "简体中文");
    await eventually(async () => (await notice.locator("h2").textContent()) === "无法打开 KT508WX", "the Chinese word");
    assert.equal(await card.locator(".device-card-denied").textContent(), "无法打开");
    await shots("permission-home-zh_CN");

    // Its page opened by the address: the way back and the word, no connection, no views.
    await page.goto(new URL("/detail/?productName=KT508WX", server.startUrl).href);
    const pageNotice = page.locator(".denied-frame .access-denied");
    await pageNotice.waitFor({ timeout: 10000 });
    assert.equal(await pageNotice.locator("h2").textContent(), "无法打开 KT508WX");
    for (const css of [".online-dot", ".connection-badge", ".battery-badge", ".tab-bar", ".profile-row"])
      assert.equal(await page.locator(css).count(), 0, `no ${css}`);
    await eventually(() => page.evaluate(() => document.getAnimations().length === 0), "the entrances to end");
    await shots("permission-detail-zh_CN");

    // The rule applied while the page is open (udev's change event): the page connects.
    server.control("deny-open off");
    await page.locator(".device-frame .tab-bar").waitFor({ timeout: 10000 });
    await page.locator(".profile-row").first().waitFor({ timeout: 10000 });
    assert.equal(await page.locator(".access-denied").count(), 0);
    await badgeBecomes(headerBadge(), { text: "50%", label: "电量 50%, 充电中" }, "the Chinese header");
    await eventually(() => page.evaluate(() => document.getAnimations().length === 0), "the entrances to end");
    await shots("battery-detail-zh_CN");
    await page.locator(".back-group").click();
    await page.waitForURL((url) => url.pathname === "/");
    await eventually(async () => (await page.locator(".home .access-denied").count()) === 0, "the word to go");
    await badgeBecomes(cardBadge(), { text: "50%", charging: "true" }, "the card's battery once it opens");
  });

  test("the pages ran without script errors", () => {
    assert.deepEqual(browser.errors, []);
  });
});

// The device page and the mouse coming and going, in Chromium against `kt508wx --serve
// --simulate`: the simulated mouse is pulled out, plugged back, moved to its receiver and
// paired through the server's standard input.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, settled, startProgramAndBrowser } from "./harness.mjs";

let server;
let browser;
let page;

before(async () => {
  ({ server, browser, page } = await startProgramAndBrowser());
  await openHome(page, server);
  await chooseLanguage(page, "English");
});

after(() => closeAll(browser, server));

const onHome = (url) => url.pathname === "/" || url.pathname === "/index.html";
const status = () => page.locator(".home-status");
const badge = () => page.locator(".connection-badge");

test("unplugging the mouse on its page returns home; plugging it back lists it again", async () => {
  await openDevicePage(page);
  server.control("unplug");
  await page.waitForURL(onHome);
  await eventually(async () => (await status().textContent()) === "Found 0 devices", "the empty list");
  assert.equal(await page.locator(".device-card").count(), 0);
  server.control("plug");
  await page.locator(".device-card").first().waitFor();
  await eventually(async () => (await status().textContent()) === "Found 1 devices", "the mouse listed again");
});

test("a device page waiting for its mouse connects when the mouse arrives", async () => {
  server.control("unplug");
  await eventually(async () => (await status().textContent()) === "Found 0 devices", "the mouse to go");
  await page.goto(`${server.origin}/detail/?productName=KT508WX`);
  // Nothing to connect: the page shows its background only.
  await settled(page, server);
  assert.equal(await page.locator(".device-frame").count(), 0);
  const from = server.wire().length;
  server.control("plug");
  await page.locator(".device-frame").waitFor({ timeout: 10000 });
  await eventually(() => server.wire().slice(from).some((line) => line.startsWith("f00e")), "the settings read of the connect sequence");
  await eventually(() => browser.consoleLines.some((line) => line.includes("handleUSBConnect") && line.includes("false")), "the arrival on the console");
  assert.equal(await page.locator(".display-name").textContent(), "KT508WX");
});

test("a pairing report keeps the page and sends nothing", async () => {
  await page.locator(".device-frame").waitFor();
  await settled(page, server);
  const from = server.wire().length;
  server.control("match");
  await settled(page, server);
  assert.equal(new URL(page.url()).pathname, "/detail/");
  assert.ok(await page.locator(".device-frame").isVisible());
  assert.deepEqual(server.wire().slice(from), []);
});

test("moved to its receiver, the mouse leaves the page and comes back behind the 2.4G badge", async () => {
  assert.equal(await badge().getAttribute("data-mode"), "wired");
  server.control("mode receiver");
  await page.waitForURL(onHome);
  await openHome(page, server);
  await openDevicePage(page);
  await eventually(async () => (await badge().getAttribute("data-mode")) === "dongle", "the receiver's badge");
  assert.match(await badge().locator("img").getAttribute("src"), /\/svgs\/mode_dongle\.svg$/);
  assert.equal(await badge().locator("img").getAttribute("alt"), "USB connection mode");
  assert.equal(await badge().textContent(), "2.4G");
  // The catalogue's display name, not the receiver's product name.
  assert.equal(await page.locator(".display-name").textContent(), "KT508WX");
  await animationsEnded(page);
  await screenshot(page, "hotplug-en_US-receiver");

  server.control("mode wired");
  await page.waitForURL(onHome);
  await openHome(page, server);
  await openDevicePage(page);
  await eventually(async () => (await badge().getAttribute("data-mode")) === "wired", "the cable's badge");
  assert.equal(await badge().textContent(), "Wired");
});

test("a macro dialog open when the mouse goes stays; saved and left, the page goes home and says which mouse left", async () => {
  // On the device page the test before left.
  await page.locator(".device-frame").waitFor();
  const rightButton = page.locator('.callout[data-position="1"] .callout-box');
  await rightButton.click();
  await page.getByRole("tab", { name: "Macro", exact: true }).click();
  await page.locator("button.macro-new").waitFor();
  await animationsEnded(page);
  await page.locator("button.macro-new").click();
  const dialog = page.locator("dialog.macro-dialog[open]");
  await dialog.locator(".macro-naming-input").fill("Kept");
  await dialog.locator(".macro-naming-input").press("Enter");
  await dialog.locator(".macro-mode-card").first().waitFor();
  await animationsEnded(page);
  await settled(page, server);
  await dialog.locator(".macro-mode-card").first().click();
  const record = dialog.locator("button.macro-record");
  await record.click();
  await eventually(async () => (await record.getAttribute("aria-pressed")) === "true", "recording");
  await page.keyboard.down("b");
  await page.keyboard.up("b");
  await eventually(async () => (await dialog.locator(".macro-cell").count()) === 3, "three events");

  const sent = server.wire().length;
  server.control("unplug");
  // The recording stops; the dialog and what it caught stay.
  await eventually(async () => (await record.getAttribute("aria-pressed")) === "false", "the recording to stop");
  await server.sync();
  assert.equal(await dialog.count(), 1);
  assert.ok(new URL(page.url()).pathname.startsWith("/detail"), page.url());
  await dialog.locator("button.macro-save").click();
  await page.locator(".notice-success .notice-title", { hasText: "Save successful" }).waitFor();
  await server.sync();
  assert.deepEqual(server.wire().slice(sent), [], "nothing goes out without a mouse");
  await dialog.locator("button.macro-exit").click();
  await page.waitForURL(onHome);
  await page.locator(".notice-title", { hasText: '"KT508WX" was disconnected' }).waitFor();
  await screenshot(page, "hotplug-en_US-left-notice");
  server.control("plug");
  await page.locator(".device-card").first().waitFor();
});

test("the pages ran without script errors", () => {
  assert.deepEqual(browser.errors, []);
});

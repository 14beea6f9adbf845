// The views in headless Chromium against `kt508wx --serve --simulate`: the token address
// opens the home page with the simulated mouse, nothing opens without it.
// Environment: KT508WX (the executable), KT_CHROMIUM (default /usr/bin/chromium),
// KT_TEST_WORKDIR (where screenshots go; default the system's temp folder).
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { chromiumFlags, executable, firstLine, screenshots } from "./harness.mjs";

// Chromium's profile lock is a Unix socket under the profile and its temporary folder, and a
// socket path may not pass 107 bytes: a clone in a deep folder would fail every test. So the
// browser's folders (and the data, to go with them) live in a short private folder in /tmp.
const work = mkdtempSync("/tmp/kt508wx-views-");
const dataDir = join(work, "data");
const profileDir = join(work, "profile");
const tempDir = join(work, "tmp");
for (const dir of [dataDir, profileDir, tempDir, screenshots]) mkdirSync(dir, { recursive: true });
// Chromium and playwright put their scratch files here, not loose in the shared /tmp.
process.env.TMPDIR = tempDir;


let server;
let serverExit;
let startUrl;
let origin;
let context;
let page;
const pageErrors = [];


before(async () => {
  // The command line counts as the user's choice: it grants the simulated mouse for later runs.
  const listing = spawnSync(executable, ["devices", "--simulate", "--data-dir", dataDir], { encoding: "utf8" });
  assert.equal(listing.status, 0, listing.stderr);
  assert.match(listing.stdout, /KT508WX/);

  server = spawn(executable, ["--serve", "--simulate", "--data-dir", dataDir], { stdio: ["ignore", "pipe", "inherit"] });
  serverExit = new Promise((resolve) => server.once("exit", (code, signal) => resolve({ code, signal })));
  startUrl = await firstLine(server.stdout, 20000);
  assert.match(startUrl, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
  origin = new URL(startUrl).origin;

  context = await chromium.launchPersistentContext(profileDir, {
    executablePath: process.env.KT_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: chromiumFlags,
    env: { ...process.env, TMPDIR: tempDir },
    viewport: { width: 1550, height: 810 },
  });
  page = context.pages()[0] ?? (await context.newPage());
  page.on("pageerror", (error) => pageErrors.push(error.message));
});

after(async () => {
  await context?.close();
  if (server && server.exitCode === null && server.signalCode === null) server.kill("SIGKILL");
  rmSync(work, { recursive: true, force: true });
});

test("without the token nothing loads", async () => {
  // The browser's own requests share the profile's cookies: none has been set yet.
  for (const path of ["/", "/index.html", "/detail/?productName=KT508WX", "/assets/index.js", `/?token=${"0".repeat(32)}`]) {
    const response = await context.request.get(origin + path);
    assert.equal(response.status(), 403, path);
    assert.equal(await response.text(), "", path);
  }
  // A refused page with no content is a failed navigation to the browser.
  const refused = await context.newPage();
  await assert.rejects(refused.goto(origin + "/"), /ERR_HTTP_RESPONSE_CODE_FAILURE/);
  await refused.close();
});

test("the token address lists the simulated mouse", async () => {
  const response = await page.goto(startUrl);
  assert.equal(response.status(), 200);
  const device = page.locator(".device-card");
  await device.first().waitFor({ timeout: 10000 });
  assert.equal(await device.count(), 1);
  assert.equal(await device.locator(".device-card-name").textContent(), "KT508WX");
  await page.screenshot({ path: join(screenshots, "home.png") });
});

test("a device opens its page, and back returns home", async () => {
  await page.locator(".device-card").click();
  await page.waitForURL((url) => url.pathname === "/detail/");
  assert.equal(new URL(page.url()).searchParams.get("productName"), "KT508WX");
  await page.locator(".device-frame").waitFor({ timeout: 10000 });
  assert.equal(await page.locator(".display-name").textContent(), "KT508WX");
  await page.screenshot({ path: join(screenshots, "detail.png") });
  await page.locator(".back-group").click();
  await page.locator(".device-card").first().waitFor({ timeout: 10000 });
});

test("an unknown address serves the home page", async () => {
  const response = await page.goto(origin + "/no/such/page");
  assert.equal(response.status(), 200);
  await page.locator(".device-card").first().waitFor({ timeout: 10000 });
});

test("the pages ran without script errors", () => {
  assert.deepEqual(pageErrors, []);
});

test("the server stops cleanly on SIGTERM", async () => {
  await context.close();
  context = undefined;
  server.kill("SIGTERM");
  assert.deepEqual(await serverExit, { code: 0, signal: null });
});

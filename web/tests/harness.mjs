// Shared by the browser tests: starts `kt508wx --serve --simulate --sim-log FILE` with its own
// data folder, and headless Chromium (Debian's) with its profile in a short temporary folder
// (Chromium's singleton socket path must stay under 108 bytes). Screenshots go to
// KT_TEST_WORKDIR/screenshots, where they stay as the run's artefacts.
// Environment: KT508WX (the executable), KT_CHROMIUM (default /usr/bin/chromium),
// KT_TEST_WORKDIR (artefacts; default the system's temp folder).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";
import { untilAnimationsEnd } from "./page-waits.mjs";

export const executable = process.env.KT508WX;
assert.ok(executable, "KT508WX must name the kt508wx executable");
const workRoot = process.env.KT_TEST_WORKDIR ?? tmpdir();
export const screenshots = join(workRoot, "screenshots");
mkdirSync(screenshots, { recursive: true });

export const chromiumFlags = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// The lines `kt508wx --serve` prints: the address first, then one "synced MARK" per `sync MARK`
// control line, once the core is idle.
function serveOutput(stream, timeoutMs) {
  const lines = createInterface({ input: stream });
  const syncs = new Map();
  let gotAddress;
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("kt508wx --serve printed no address in time")), timeoutMs);
    gotAddress = (line) => {
      clearTimeout(timer);
      resolve(line);
    };
  });
  lines.on("line", (line) => {
    if (gotAddress) {
      gotAddress(line);
      gotAddress = null;
      return;
    }
    const mark = /^synced (\S+)$/.exec(line)?.[1];
    const waiter = mark && syncs.get(mark);
    if (!waiter) throw new Error(`kt508wx --serve printed an unexpected line: ${line}`);
    syncs.delete(mark);
    waiter();
  });
  return {
    address,
    // Resolves once the core answered `sync mark`.
    synced(mark) {
      return new Promise((resolve) => syncs.set(mark, resolve));
    },
  };
}

export async function firstLine(stream, timeoutMs) {
  return serveOutput(stream, timeoutMs).address;
}

// One running core with its simulated mouse, not granted yet (a first start: the chooser
// grants it). `extraArgs` go to the command line as they are, `env` into its environment.
export async function startServer({ dataDir, extraArgs = [], env = {} } = {}) {
  const folder = temporaryFolder("kt-srv-");
  removeLeftFoldersAtExit();
  const data = dataDir ?? join(folder, "data");
  mkdirSync(data, { recursive: true });
  const simLog = join(folder, "wire.log");
  const child = spawn(executable, ["--serve", "--simulate", "--sim-ungranted", "--sim-log", simLog, "--data-dir", data, ...extraArgs], {
    stdio: ["pipe", "pipe", "inherit"],
    env: { ...process.env, ...env },
  });
  runningServers.add(child);
  const exited = new Promise((resolve) =>
    child.once("exit", (code, signal) => {
      runningServers.delete(child);
      resolve({ code, signal });
    }),
  );
  const output = serveOutput(child.stdout, 20000);
  const startUrl = await output.address;
  let syncCount = 0;
  assert.match(startUrl, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
  return {
    startUrl,
    origin: new URL(startUrl).origin,
    dataDir: data,
    child,
    exited,
    // Every frame the simulated mouse received so far, as hex lines.
    wire() {
      return existsSync(simLog) ? readFileSync(simLog, "utf8").split("\n").filter(Boolean) : [];
    },
    // Writes one line to the server's standard input (the simulated mouse's controls).
    control(line) {
      child.stdin.write(line + "\n");
    },
    // Resolves once the core has handled every control line written before and is idle: no
    // command queued or waiting for the mouse's answer.
    async sync() {
      const mark = `s${++syncCount}`;
      const done = output.synced(mark);
      child.stdin.write(`sync ${mark}\n`);
      await withTimeout(done, 10000, "the core going idle");
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      const result = await exited;
      removeFolder(folder);
      return result;
    },
  };
}

// The temporary folders made here and not removed yet: they go when the test process ends,
// however it ends (a failed test, a browser never closed, an exception), after Playwright's
// own exit handler has killed the browsers that write into them, with the servers.
const leftFolders = new Set();
// The servers still running; a process that ends leaves none behind (they would hold its
// output open).
const runningServers = new Set();
const removeLeftFolders = () => {
  runningServers.forEach((child) => child.kill("SIGKILL"));
  leftFolders.forEach(removeFolder);
};
function temporaryFolder(prefix) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  leftFolders.add(folder);
  return folder;
}
function removeFolder(folder) {
  rmSync(folder, { recursive: true, force: true, maxRetries: 3 });
  leftFolders.delete(folder);
}
// Exit listeners run in the order they were added: ours goes last again after every launch.
function removeLeftFoldersAtExit() {
  process.removeListener("exit", removeLeftFolders);
  process.on("exit", removeLeftFolders);
}

export async function startBrowser({ width = 1550, height = 810, deviceScaleFactor = 1 } = {}) {
  const folder = temporaryFolder("kt-chr-");
  const temp = join(folder, "tmp");
  mkdirSync(temp);
  let context;
  try {
    context = await chromium.launchPersistentContext(join(folder, "profile"), {
      executablePath: process.env.KT_CHROMIUM || "/usr/bin/chromium",
      headless: true,
      args: chromiumFlags,
      env: { ...process.env, TMPDIR: temp },
      viewport: { width, height },
      deviceScaleFactor,
    });
  } catch (error) {
    removeFolder(folder);
    throw error;
  } finally {
    removeLeftFoldersAtExit();
  }
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  const consoleLines = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => consoleLines.push(message.text()));
  return {
    context,
    page,
    errors,
    consoleLines,
    async close() {
      try {
        await context.close();
      } finally {
        removeFolder(folder);
      }
    },
  };
}

// The program (`startServer` with `serverOptions`) and a Chromium page for a test file's tests.
export async function startProgramAndBrowser(serverOptions) {
  const server = await startServer(serverOptions);
  const browser = await startBrowser();
  return { server, browser, page: browser.page };
}

// Closes what a test file started, in order (browsers before the program they talk to); parts
// that never started are passed over.
export async function closeAll(...parts) {
  for (const part of parts) await (part?.close ? part.close() : part?.stop?.());
}

export async function screenshot(page, name) {
  await page.screenshot({ path: join(screenshots, `${name}.png`) });
}

async function withTimeout(promise, timeoutMs, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), timeoutMs);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// Resolves once the page has run what its last input started, the core is idle with every
// request the page sent by then, and the page has had two display frames for what the core
// told it meanwhile: for checks that nothing happened.
export async function settled(page, server) {
  const frames = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await frames();
  await server.sync();
  await frames();
}

// Resolves once the page's animations that end have ended (see untilAnimationsEnd).
export async function animationsEnded(page) {
  await page.evaluate(untilAnimationsEnd);
}

// Resolves once `check` returns a truthy value, polling; fails with `what` after `timeoutMs`.
export async function eventually(check, what, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The home page with the simulated mouse granted (through the chooser on a first start).
export async function openHome(page, server) {
  await page.goto(server.startUrl);
  const add = page.locator("button.add-device");
  await eventually(async () => (await add.getAttribute("aria-busy")) === "false", "the device list", 10000);
  if ((await page.locator(".device-card").count()) === 0) {
    await add.click();
    const dialog = page.locator("dialog.chooser-dialog[open]");
    await dialog.waitFor();
    await dialog.locator("button[type=submit]").click();
    await page.locator(".device-card").first().waitFor();
  }
}

// Chooses a language in the home page's menu by its own name ("English", "简体中文").
export async function chooseLanguage(page, name) {
  await page.locator(".language-button").click();
  await page.locator("#language-list").getByRole("menuitemradio", { name }).click();
  await eventually(async () => (await page.locator(".language-button").textContent()) === name, `the language ${name}`);
}

// From the home page, the first card's device page, once its connect sequence has ended
// (the profile list is filled last).
export async function openDevicePage(page) {
  await page.locator(".device-card").first().click();
  await page.waitForURL((url) => url.pathname === "/detail/");
  await page.locator(".device-frame").waitFor({ timeout: 10000 });
  await page.locator(".profile-row").first().waitFor({ timeout: 10000 });
}

// The settings record of every write-settings frame (report id 240, command 15) among wire
// lines, decoded by the mouse's layout: indexes the mouse counts from 1 come back 0-based.
export function settingsWrites(lines) {
  return lines
    .filter((line) => line.startsWith("f00f"))
    .map((line) => {
      const byte = (k) => parseInt(line.slice(2 * k, 2 * k + 2), 16);
      return {
        report_rate: byte(10) - 1,
        dpi_count: byte(11),
        dpi_index: byte(12) - 1,
        dpi: [0, 1, 2, 3, 4, 5].map((s) => byte(13 + 2 * s) | (byte(14 + 2 * s) << 8)),
        scroll_flag: byte(48),
        sleep_light: byte(52),
        wakeup_flag: byte(54) >> 4,
      };
    });
}

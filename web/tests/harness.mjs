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

export function firstLine(stream, timeoutMs) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: stream });
    const timer = setTimeout(() => reject(new Error("kt508wx --serve printed no address in time")), timeoutMs);
    lines.once("line", (line) => {
      clearTimeout(timer);
      resolve(line);
    });
  });
}

// One running core with its simulated mouse, not granted yet (a first start: the chooser
// grants it). `extraArgs` go to the command line as they are.
export async function startServer({ dataDir, extraArgs = [] } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "kt-srv-"));
  const data = dataDir ?? join(folder, "data");
  mkdirSync(data, { recursive: true });
  const simLog = join(folder, "wire.log");
  const child = spawn(executable, ["--serve", "--simulate", "--sim-ungranted", "--sim-log", simLog, "--data-dir", data, ...extraArgs], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  const startUrl = await firstLine(child.stdout, 20000);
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
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      const result = await exited;
      rmSync(folder, { recursive: true, force: true });
      return result;
    },
  };
}

export async function startBrowser({ width = 1550, height = 810, deviceScaleFactor = 1 } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "kt-chr-"));
  const temp = join(folder, "tmp");
  mkdirSync(temp);
  const context = await chromium.launchPersistentContext(join(folder, "profile"), {
    executablePath: process.env.KT_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: chromiumFlags,
    env: { ...process.env, TMPDIR: temp },
    viewport: { width, height },
    deviceScaleFactor,
  });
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
      await context.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

export async function screenshot(page, name) {
  await page.screenshot({ path: join(screenshots, `${name}.png`) });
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

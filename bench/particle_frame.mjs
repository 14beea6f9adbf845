#!/usr/bin/env node
// Draw time of the home screen's particle frame (600 particles, 1550 x 810 CSS px), as the page
// measures it itself, at device pixel ratios 1 and 2: in headless Chromium without GPU, and in
// WebKitGTK (MiniBrowser, the desktop window's engine) under Xvfb, with the engine's default
// compositing and with compositing off (what the desktop window's acceleration policy gives).
// Prints median and 95th percentile per case.
//   KT508WX=build/src/kt508wx node bench/particle_frame.mjs [seconds per case, default 6]
// Needs Xvfb and WebKitWebDriver for the WebKitGTK cases (scripts/bootstrap installs them);
// it runs itself under xvfb-run when no display is set.
import { runUnderXvfb } from "./under-xvfb.mjs";

runUnderXvfb(import.meta.url, "3200x1800x24");

const { startBrowser, startServer } = await import("../web/tests/harness.mjs");
const { startWebKit } = await import("../web/tests/webdriver.mjs");

const seconds = Number(process.argv[2] ?? 6);
const WIDTH = 1550;
const HEIGHT = 810;

function figures(times) {
  // The first frames carry the sprite sheet's drawing and the page's start-up.
  const sorted = times.slice(5).sort((a, b) => a - b);
  const rate = `${(times.length / seconds).toFixed(1)} frames/s`;
  if (sorted.length === 0) return `${times.length} frames drawn (${rate})`;
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms over ${sorted.length} frames (${rate})`;
}

const readTimes = "return window.ktParticleFrameTimes ? window.ktParticleFrameTimes() : []";
const server = await startServer();
try {
  for (const ratio of [1, 2]) {
    const browser = await startBrowser({ width: WIDTH, height: HEIGHT, deviceScaleFactor: ratio });
    try {
      await browser.page.goto(server.startUrl);
      await browser.page.waitForTimeout(seconds * 1000);
      const times = await browser.page.evaluate(() => window.ktParticleFrameTimes?.() ?? []);
      console.log(`chromium headless, no GPU, ratio ${ratio}: ${figures(times)}`);
    } finally {
      await browser.close();
    }
  }

  const variants = [
    ["default compositing", {}],
    ["compositing off", { WEBKIT_DISABLE_COMPOSITING_MODE: "1" }],
  ];
  for (const ratio of [1, 2]) {
    for (const [label, env] of variants) {
      const saved = { ...process.env };
      Object.assign(process.env, env, ratio === 2 ? { GDK_SCALE: "2" } : {});
      let browser;
      try {
        browser = await startWebKit({ width: WIDTH, height: HEIGHT });
        await browser.navigate(server.startUrl);
        await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
        const times = await browser.run(readTimes);
        const ratioSeen = await browser.run("return window.devicePixelRatio");
        console.log(`webkitgtk under Xvfb, ${label}, ratio ${ratioSeen}: ${figures(times)}`);
      } catch (error) {
        console.log(`webkitgtk, ${label}, ratio ${ratio}: failed: ${error.message}`);
      } finally {
        await browser?.close();
        process.env = saved;
      }
    }
  }
} finally {
  await server.stop();
}

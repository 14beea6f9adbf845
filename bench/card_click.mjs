#!/usr/bin/env node
// From a click on the home screen's card to the device page showing the mouse's data (its
// profile rows, which come with the connect sequence's answers), in headless Chromium and in
// WebKitGTK (MiniBrowser, the desktop window's engine). The time is the device page's own clock
// (from its navigation, which the click starts) at the moment the rows appear, seen by an
// observer the benchmark puts into the page as soon as it can run a script there: a page that
// had its rows before that counts the observer's start, an upper bound. Median of 5 clicks each.
//   KT508WX=build/src/kt508wx node bench/card_click.mjs [--json]
// With --json the last line is {"chromium_ms": N, "webkit_ms": N}. Runs itself under xvfb-run
// when no display is set (WebKitGTK needs one).
import { runUnderXvfb } from "./under-xvfb.mjs";

runUnderXvfb(import.meta.url);

const { eventually, openHome, startBrowser, startServer } = await import("../web/tests/harness.mjs");
const { startWebKit } = await import("../web/tests/webdriver.mjs");

const CLICKS = 5;
// Installed once per page; returns the page's clock when the rows appeared, or null.
const probe = `
  if (!window.ktRowsSeen) {
    window.ktRowsSeen = { at: null };
    const check = () => {
      if (window.ktRowsSeen.at === null && document.querySelector(".profile-row")) window.ktRowsSeen.at = performance.now();
    };
    new MutationObserver(check).observe(document, { subtree: true, childList: true });
    check();
  }
  return window.ktRowsSeen.at;`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function chromium(server) {
  const browser = await startBrowser();
  try {
    const { page } = browser;
    const times = [];
    for (let i = 0; i < CLICKS; i++) {
      await openHome(page, server);
      await page.locator(".device-card").first().click();
      await page.waitForURL((url) => url.pathname === "/detail/");
      times.push(await eventually(() => page.evaluate(new Function(probe)), "the device page's rows", 10000));
    }
    return median(times);
  } finally {
    await browser.close();
  }
}

async function webkit(server) {
  const browser = await startWebKit();
  try {
    const times = [];
    await browser.navigate(server.startUrl);
    for (let i = 0; i < CLICKS; i++) {
      await eventually(() => browser.visible(".device-card"), "the card", 10000);
      await browser.click(".device-card");
      await eventually(async () => new URL(await browser.url()).pathname === "/detail/", "the device page");
      times.push(await eventually(() => browser.run(probe), "the device page's rows", 10000));
      await browser.navigate(new URL("/", server.startUrl).href);
    }
    return median(times);
  } finally {
    await browser.close();
  }
}

const server = await startServer({ extraArgs: [] });
try {
  const chromiumMs = await chromium(server);
  console.log(`chromium headless: card click to the device page's data, median of ${CLICKS}: ${chromiumMs.toFixed(1)} ms`);
  const webkitMs = await webkit(server);
  console.log(`webkitgtk (MiniBrowser): card click to the device page's data, median of ${CLICKS}: ${webkitMs.toFixed(1)} ms`);
  if (process.argv.includes("--json")) console.log(JSON.stringify({ chromium_ms: chromiumMs, webkit_ms: webkitMs }));
} finally {
  await server.stop();
}

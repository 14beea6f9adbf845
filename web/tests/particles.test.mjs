// The home screen's particle field in Chromium: it runs while the page has the focus, stands
// still where it was while another window has it and goes on from there, and with reduced
// motion is drawn once and stays still. Frames are counted through the page's own hook.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { closeAll, eventually, startBrowser, startServer } from "./harness.mjs";

let server;
before(async () => {
  server = await startServer();
});
after(() => closeAll(server));

const field = (page) => page.evaluate(() => window.ktParticles());
// Resolves after `count` display frames of the page: what a running field would have drawn in.
const displayFrames = (page, count) =>
  page.evaluate(
    (n) =>
      new Promise((resolve) => {
        let left = n;
        const step = () => (--left > 0 ? requestAnimationFrame(step) : resolve());
        requestAnimationFrame(step);
      }),
    count,
  );
const framesPast = (page, count) =>
  eventually(async () => (await field(page)).frames > count, `the field drawing past frame ${count}`);

test("the field pauses without the focus, keeps its particles, and goes on with the focus back", async () => {
  const browser = await startBrowser();
  try {
    const { page, context } = browser;
    // The browser's real focus, not Playwright's (which tells every page it has the focus).
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setFocusEmulationEnabled", { enabled: false });
    const other = await context.newPage();
    await other.bringToFront();
    await page.goto(server.startUrl);
    // Opened behind another window: drawn once, then still.
    // (A page behind another gets few display frames: a handful is what a running field
    // would have drawn in.)
    await framesPast(page, 0);
    await displayFrames(page, 4);
    assert.equal((await field(page)).frames, 1);
    assert.equal(await page.evaluate(() => document.visibilityState), "visible");

    await page.bringToFront();
    await framesPast(page, 10);

    await other.bringToFront();
    const paused = await field(page);
    await displayFrames(page, 4);
    assert.deepEqual(await field(page), paused, "nothing drawn and nothing moved while another window has the focus");

    await page.bringToFront();
    await framesPast(page, paused.frames + 5);
    const resumed = await field(page);
    // A restart would have put the particle anywhere in the window; drifting, it moved by at
    // most a few pixels a frame (the pointer rests at the corner, far from it or pulling gently).
    const moved = Math.hypot(resumed.x - paused.x, resumed.y - paused.y);
    assert.ok(moved < 5 * (resumed.frames - paused.frames), `the first particle went on from where it was (moved ${moved} px)`);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test("with reduced motion the field is drawn once and stays still until motion is allowed", async () => {
  const browser = await startBrowser();
  try {
    const { page } = browser;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.goto(server.startUrl);
    await framesPast(page, 0);
    await displayFrames(page, 30);
    const still = await field(page);
    assert.equal(still.frames, 1, "one frame drawn");
    // The one frame is on the canvas: its middle is no longer the plain clearing colour alone.
    const painted = await page.evaluate(() => {
      const canvas = document.querySelector("canvas.particle-background");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] > 60 || data[i + 1] > 60) lit++;
      return lit;
    });
    assert.ok(painted > 100, `particles drawn on the still field (${painted} lit pixels)`);

    // A new size restarts the field: drawn once more, still.
    await page.setViewportSize({ width: 1280, height: 720 });
    await framesPast(page, 1);
    await displayFrames(page, 30);
    assert.equal((await field(page)).frames, 2);

    await page.emulateMedia({ reducedMotion: "no-preference" });
    await framesPast(page, 10);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

// The server's standard input stands in for the desktop's power state ("power-saver on|off").
test("while the desktop saves power the field draws at most 15 frames a second, and at the display's rate after", async () => {
  const browser = await startBrowser();
  try {
    const { page } = browser;
    await page.goto(server.startUrl);
    const rate = () => page.evaluate(() => document.querySelector("canvas.particle-background")?.dataset.frameRate);
    await eventually(async () => (await rate()) === "display", "the field at the display's rate");
    await framesPast(page, 5);

    server.control("power-saver on");
    await eventually(async () => (await rate()) === "15", "the field at the lower rate");
    // Twenty frames drawn at the lower rate take at least nineteen of its intervals: the
    // bound holds however slow the machine is, and fails only when frames come faster.
    const timed = () => page.evaluate(() => ({ frames: window.ktParticles().frames, at: performance.now() }));
    const from = await timed();
    await framesPast(page, from.frames + 20);
    const to = await timed();
    const intervals = to.frames - from.frames - 1;
    assert.ok(to.at - from.at >= intervals * (1000 / 15) * 0.9, `${to.frames - from.frames} frames in ${Math.round(to.at - from.at)} ms`);

    server.control("power-saver off");
    await eventually(async () => (await rate()) === "display", "the field at the display's rate again");
    await framesPast(page, to.frames + 10);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

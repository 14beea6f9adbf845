#!/usr/bin/env node
// The home screen at 2560 x 1440 CSS px with a scale of 2 (5120 x 2880 device pixels, four
// times the pixels of the window at its default size at scale 1), in headless Chromium without
// GPU, beside its floor at that size: a full-window canvas filled once per display frame (the
// floor page of bench_engine_floor). For each: the browser's CPU (its processes together, share
// of one core) and the frames drawn a second, over 5 s after 2 s to settle.
//   KT508WX=build/src/kt508wx node bench/home_large.mjs [--json]
// With --json the last line is {"floor_cpu": N, "floor_fps": N, "home_cpu": N, "home_fps": N}.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";

const { startBrowser, startServer } = await import("../web/tests/harness.mjs");

const WIDTH = 2560;
const HEIGHT = 1440;
const SCALE = 2;
const SETTLE_MS = 2000;
const MEASURE_MS = 5000;

const FLOOR_PAGE = `<!doctype html><body style="margin:0;background:#000428;overflow:hidden"><canvas></canvas><script>
const canvas = document.querySelector("canvas");
const context = canvas.getContext("2d");
let frames = 0;
window.ktParticles = () => ({ frames });
const r = window.devicePixelRatio || 1;
canvas.width = innerWidth * r;
canvas.height = innerHeight * r;
canvas.style.width = innerWidth + "px";
canvas.style.height = innerHeight + "px";
function draw() {
  context.fillStyle = frames % 2 ? "rgba(0, 4, 40, 0.1)" : "rgba(0, 6, 44, 0.1)";
  context.fillRect(0, 0, canvas.width, canvas.height);
  frames++;
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body>`;

const children = (pid) =>
  execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" }).split(/\s+/).filter(Boolean).map(Number);
function descendants(pid) {
  let found = [];
  try {
    for (const child of children(pid)) found = found.concat([child], descendants(child));
  } catch {
    // pgrep exits 1 when a process has no children
  }
  return found;
}
function cpuTicks(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(")").at(-1).trim().split(/\s+/);
      total += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return total;
}
// The clock ticks of /proc: 100 a second on Linux.
const TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The browser's processes: ours, but not the server's.
async function measure(page, server) {
  await pause(SETTLE_MS);
  const serverPids = new Set([server.child.pid, ...descendants(server.child.pid)]);
  const pids = descendants(process.pid).filter((pid) => !serverPids.has(pid));
  const frames = () => page.evaluate(() => window.ktParticles().frames);
  const [startFrames, startTicks, start] = [await frames(), cpuTicks(pids), performance.now()];
  await pause(MEASURE_MS);
  const seconds = (performance.now() - start) / 1000;
  return { cpu: (100 * (cpuTicks(pids) - startTicks)) / TICKS / seconds, fps: ((await frames()) - startFrames) / seconds };
}

const server = await startServer();
const results = {};
try {
  for (const [name, open] of [
    ["floor", (page) => page.setContent(FLOOR_PAGE)],
    ["home", (page) => page.goto(server.startUrl)],
  ]) {
    const browser = await startBrowser({ width: WIDTH, height: HEIGHT, deviceScaleFactor: SCALE });
    try {
      await open(browser.page);
      const { cpu, fps } = await measure(browser.page, server);
      results[`${name}_cpu`] = cpu;
      results[`${name}_fps`] = fps;
      console.log(`${name} at ${WIDTH} x ${HEIGHT}, scale ${SCALE}: CPU ${cpu.toFixed(1)} %, ${fps.toFixed(1)} frames/s`);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop();
}
if (process.argv.includes("--json")) console.log(JSON.stringify(results));

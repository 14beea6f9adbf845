// The frame's rules that need no browser: the springs' lengths, the particles' starting
// values and motion, the texts' placeholders, the tab a context shows.
import assert from "node:assert/strict";
import { test } from "node:test";
import { loadModule } from "./load-module.mjs";

const spring = await loadModule("frame/spring.ts");
const particles = await loadModule("frame/particles.ts");
const texts = await loadModule("lib/i18n.ts");
const tabs = await loadModule("frame/tabs.ts");

test("the springs settle in 740 ms (400, 30, 1) and 620 ms (700, 40, 1)", () => {
  assert.equal(spring.springDurationMs(spring.ENTRANCE_SPRING), 740);
  assert.equal(spring.springDurationMs(spring.EXIT_SPRING), 620);
  // Underdamped: the entrance overshoots its end, then rests there.
  const samples = spring.springSamples(spring.ENTRANCE_SPRING).progress;
  assert.equal(samples[0], 0);
  assert.equal(samples.at(-1), 1);
  assert.ok(Math.max(...samples) > 1);
  // A critically damped and an overdamped spring never overshoot and still end.
  for (const damping of [40, 80]) {
    const { progress, durationMs } = spring.springSamples({ stiffness: 400, damping, mass: 1 });
    assert.ok(progress.every((p) => p <= 1.0000001), `damping ${damping}`);
    assert.ok(durationMs > 0 && durationMs < 5000);
  }
});

test("particles and halos start within their ranges", () => {
  for (const r of [0, 0.5, 0.999999]) {
    const p = particles.makeParticle(1550, 810, () => r);
    assert.ok(p.x >= 0 && p.x < 1550 && p.y >= 0 && p.y < 810);
    assert.ok(p.size >= 1 && p.size <= 5);
    assert.ok(Math.abs(p.speedX) <= 0.4 && Math.abs(p.speedY) <= 0.4);
    assert.ok(p.opacity >= 0.2 && p.opacity <= 1);
    assert.ok(p.twinkleSpeed >= 0.01 && p.twinkleSpeed <= 0.04);
    assert.equal(p.twinkleDirection, r > 0.5);
    const h = particles.makeHalo(() => r);
    assert.ok(h.radius >= 50 && h.radius <= 150);
    assert.ok(Math.abs(h.speed) <= 0.0005);
  }
});

function field(now, list) {
  const f = new particles.ParticleField(now);
  f.width = 300;
  f.height = 100;
  f.particles = list.map((p) => ({ size: 2, hue: 359.95, opacity: 1, twinkle: false, twinkleSpeed: 0.02, twinkleDirection: true, ...p }));
  return f;
}

test("particles near the pointer are pulled to it, others drift, and edges wrap", () => {
  const f = field(0, [
    { x: 120, y: 50, speedX: 0, speedY: 0 }, // 30 px left of the pointer
    { x: 220, y: 50, speedX: 0, speedY: 0 }, // 70 px right of it, still within 100 px
    { x: 295, y: 5, speedX: 0.1, speedY: 0 }, // beyond 100 px
    { x: 0.1, y: 50, speedX: -0.3, speedY: 0 }, // leaves on the left
    { x: 299.9, y: 99.9, speedX: 0.3, speedY: 0.3 }, // leaves right and bottom
  ]);
  f.pointerMoved(150, 50, 0);
  f.update(10);
  const [left, right, far, wrapsLeft, wrapsCorner] = f.particles;
  assert.ok(left.speedX > 0 && Math.abs(left.speedY) < 1e-9);
  assert.ok(Math.abs(left.speedX - 0.2 * 0.99) < 1e-9);
  assert.ok(right.speedX < 0);
  assert.ok(Math.abs(far.speedX - 0.1 * 0.99) < 1e-9);
  assert.equal(wrapsLeft.x, 300);
  assert.deepEqual([wrapsCorner.x, wrapsCorner.y], [0, 0]);
  // Hue turns by 0.1 a frame and wraps at 360.
  assert.ok(Math.abs(left.hue - 0.05) < 1e-9);
});

test("after 5 s without pointer movement about 30 % twinkle, until the pointer moves", () => {
  const list = Array.from({ length: 2000 }, () => ({ x: 1, y: 1, speedX: 0, speedY: 0 }));
  const f = field(0, list);
  f.pointerMoved(-1000, -1000, 0);
  f.update(4999);
  assert.equal(f.twinkleMode, false);
  f.update(5001);
  assert.equal(f.twinkleMode, true);
  const blinking = f.particles.filter((p) => p.twinkle).length / f.particles.length;
  assert.ok(blinking > 0.25 && blinking < 0.35, String(blinking));
  // The choice holds while the mode lasts.
  const chosen = f.particles.map((p) => p.twinkle);
  f.update(6000);
  assert.deepEqual(f.particles.map((p) => p.twinkle), chosen);
  // Blinking particles change alpha with time; the others keep theirs.
  const blinker = f.particles.find((p) => p.twinkle);
  const steady = f.particles.find((p) => !p.twinkle);
  assert.notEqual(f.alphaOf(blinker, 6000), f.alphaOf(blinker, 6040));
  assert.equal(f.alphaOf(steady, 6000), steady.opacity);
  f.pointerMoved(-1000, -1000, 7000);
  f.update(7001);
  assert.equal(f.twinkleMode, false);
  assert.equal(f.alphaOf(blinker, 7001), blinker.opacity);
});

test("placeholders are filled from the values given, others stay", () => {
  assert.equal(texts.fillPlaceholders("Found {{count}} devices", { count: 3 }), "Found 3 devices");
  assert.equal(texts.fillPlaceholders("Less than {{val}}", {}), "Less than {{val}}");
  assert.equal(texts.fillPlaceholders("{{a}}/{{b}}", { a: "<b>", b: 0 }), "<b>/0");
});

test("the first tab shows while the context's tab is still its starting value", () => {
  assert.equal(tabs.shownTab("home"), "mousekey");
  assert.equal(tabs.shownTab(undefined), "mousekey");
  assert.equal(tabs.shownTab("mousesetting"), "mousesetting");
  assert.equal(tabs.isTabShown("home", "mousekey"), true);
  assert.equal(tabs.isTabShown("mousedpi", "mousekey"), false);
});

// The full-window canvas behind the home screen. It draws once per display frame while the
// page is visible and has the focus. Otherwise it stands still where it was: hidden (closed to
// the tray, minimised), another window in front, or the user asks for reduced motion; a still
// field is drawn once after each restart, so it never shows empty. While the desktop saves
// power it draws at a lower rate.
import { useEffect, useRef } from "preact/hooks";
import { ParticleField } from "./particles";

// The page's own record of its draw times (ms) and frame count, read by the benchmarks and the
// tests (with the first particle's place, which a pause keeps).
const FRAME_TIMES = 1024;
const frameTimes = new Float64Array(FRAME_TIMES);
let frameCount = 0;
let shownField: ParticleField | null = null;
declare global {
  interface Window {
    ktParticleFrameTimes?: () => number[];
    ktParticles?: () => { frames: number; x: number; y: number };
  }
}
window.ktParticleFrameTimes = () => Array.from(frameTimes.subarray(0, Math.min(frameCount, FRAME_TIMES)));
window.ktParticles = () => {
  const first = shownField?.particles[0];
  return { frames: frameCount, x: first?.x ?? 0, y: first?.y ?? 0 };
};

// The frame rate while the desktop saves power: the field still moves, at about a quarter of
// a 60 Hz display's cost.
export const SAVING_FPS = 15;

export function ParticleBackground({ saving }: { saving: boolean }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  // Read by the running loop, which starts once.
  const savingRef = useRef(saving);
  savingRef.current = saving;
  // Said on the canvas for the tests and the benchmark.
  useEffect(() => {
    if (canvasRef.current) canvasRef.current.dataset.frameRate = saving ? String(SAVING_FPS) : "display";
  }, [saving]);

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext("2d");
    if (!canvas || !context) return;
    const field = new ParticleField(performance.now());
    shownField = field;
    const reducedMotion = matchMedia("(prefers-reduced-motion: reduce)");
    let focused = document.hasFocus();
    let frame = 0;
    // The wait before the next frame while saving power.
    let delay = 0;
    let lastDrawn = -Infinity;
    let width = 0;
    let height = 0;
    let ratio = 0;
    // Whether the field has been drawn since its last restart.
    let drawn = false;

    const draw = (now: number) => {
      frame = 0;
      lastDrawn = now;
      const start = performance.now();
      field.draw(context, now);
      if (frameCount === 0) performance.mark("kt-first-frame");
      frameTimes[frameCount++ % FRAME_TIMES] = performance.now() - start;
      drawn = true;
      schedule();
    };
    const moving = () => focused && !reducedMotion.matches;
    const schedule = () => {
      if (frame || delay || document.hidden || !width || !height || (!moving() && drawn)) return;
      const wait = savingRef.current && drawn ? lastDrawn + 1000 / SAVING_FPS - performance.now() : 0;
      if (wait <= 0) frame = requestAnimationFrame(draw);
      else
        delay = window.setTimeout(() => {
          delay = 0;
          schedule();
        }, wait);
    };
    const cancel = () => {
      if (frame) cancelAnimationFrame(frame);
      if (delay) clearTimeout(delay);
      frame = 0;
      delay = 0;
    };

    const size = () => {
      const w = document.documentElement.clientWidth;
      const h = document.documentElement.clientHeight;
      const r = window.devicePixelRatio || 1;
      if (w === width && h === height && r === ratio) return;
      width = w;
      height = h;
      ratio = r;
      canvas.width = Math.round(w * r);
      canvas.height = Math.round(h * r);
      canvas.style.width = `${w}px`;
      canvas.style.height = `${h}px`;
      if (!w || !h) return;
      field.restart(w, h, r);
      field.clear(context);
      // The canvas is opaque from here on: the gradient under it would only be painted again
      // behind every frame.
      canvas.style.background = "none";
      drawn = false;
      cancel();
      schedule();
    };

    let resolution: MediaQueryList | null = null;
    const watchResolution = () => {
      resolution?.removeEventListener("change", onResolution);
      resolution = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      resolution.addEventListener("change", onResolution);
    };
    const onResolution = () => {
      size();
      watchResolution();
    };
    const onPointer = (event: PointerEvent) => field.pointerMoved(event.clientX, event.clientY, performance.now());
    const onTouch = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (touch) field.pointerMoved(touch.clientX, touch.clientY, performance.now());
    };
    // A paused field keeps its particles and goes on from there.
    const onFocus = (event: FocusEvent) => {
      focused = event.type === "focus";
      onMotion();
    };
    const onVisibility = () => {
      focused = document.hasFocus();
      if (document.hidden) cancel();
      else schedule();
    };
    const onMotion = () => {
      if (moving()) schedule();
      else if (drawn) cancel();
    };

    size();
    watchResolution();
    window.addEventListener("resize", size);
    window.visualViewport?.addEventListener("resize", size);
    window.addEventListener("pointermove", onPointer, { passive: true });
    window.addEventListener("touchmove", onTouch, { passive: true });
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", onFocus);
    reducedMotion.addEventListener("change", onMotion);
    return () => {
      cancel();
      resolution?.removeEventListener("change", onResolution);
      window.removeEventListener("resize", size);
      window.visualViewport?.removeEventListener("resize", size);
      window.removeEventListener("pointermove", onPointer);
      window.removeEventListener("touchmove", onTouch);
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", onFocus);
      reducedMotion.removeEventListener("change", onMotion);
      if (shownField === field) shownField = null;
    };
  }, []);

  return <canvas ref={canvasRef} class="particle-background" aria-hidden="true" />;
}

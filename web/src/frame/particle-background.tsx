// The full-window canvas behind the home screen. It draws once per display frame while the
// page is visible and not at all while it is hidden (window closed to the tray or minimised).
import { useEffect, useRef } from "preact/hooks";
import { ParticleField } from "./particles";

// The page's own record of its draw times (ms), read by the benchmarks.
const FRAME_TIMES = 1024;
const frameTimes = new Float64Array(FRAME_TIMES);
let frameCount = 0;
declare global {
  interface Window {
    ktParticleFrameTimes?: () => number[];
  }
}
window.ktParticleFrameTimes = () => Array.from(frameTimes.subarray(0, Math.min(frameCount, FRAME_TIMES)));

export function ParticleBackground() {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext("2d");
    if (!canvas || !context) return;
    const field = new ParticleField(performance.now());
    let frame = 0;
    let width = 0;
    let height = 0;
    let ratio = 0;

    const draw = (now: number) => {
      frame = 0;
      const start = performance.now();
      field.draw(context, now);
      frameTimes[frameCount++ % FRAME_TIMES] = performance.now() - start;
      schedule();
    };
    const schedule = () => {
      if (!frame && !document.hidden && width && height) frame = requestAnimationFrame(draw);
    };
    const cancel = () => {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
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
    const onVisibility = () => (document.hidden ? cancel() : schedule());

    size();
    watchResolution();
    window.addEventListener("resize", size);
    window.visualViewport?.addEventListener("resize", size);
    window.addEventListener("pointermove", onPointer, { passive: true });
    window.addEventListener("touchmove", onTouch, { passive: true });
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      cancel();
      resolution?.removeEventListener("change", onResolution);
      window.removeEventListener("resize", size);
      window.visualViewport?.removeEventListener("resize", size);
      window.removeEventListener("pointermove", onPointer);
      window.removeEventListener("touchmove", onTouch);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, []);

  return <canvas ref={canvasRef} class="particle-background" aria-hidden="true" />;
}

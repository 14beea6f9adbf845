// The particle field alone, as the home screen draws it (the same module, the same canvas
// sizing), for the bare window of bench_engine_floor: what the engine costs to draw the field
// itself, with nothing of the views around it. Bundled by bench/run_all.py.
import { ParticleField } from "../web/src/frame/particles";

const canvas = document.createElement("canvas");
document.body.append(canvas);
const context = canvas.getContext("2d")!;
const field = new ParticleField(performance.now());
let frames = 0;
(window as unknown as { ktParticles: () => { frames: number } }).ktParticles = () => ({ frames });

const w = document.documentElement.clientWidth;
const h = document.documentElement.clientHeight;
const r = window.devicePixelRatio || 1;
canvas.width = Math.round(w * r);
canvas.height = Math.round(h * r);
canvas.style.width = `${w}px`;
canvas.style.height = `${h}px`;
field.restart(w, h, r);
field.clear(context);

const draw = (now: number) => {
  field.draw(context, now);
  frames++;
  requestAnimationFrame(draw);
};
requestAnimationFrame(draw);

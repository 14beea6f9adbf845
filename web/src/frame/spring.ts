// A damped spring from 0 to 1 (start velocity 0) and the length of an animation it drives:
// the spring decides how long it takes, so the entrance and exit never cut it short.

export interface Spring {
  stiffness: number;
  damping: number;
  mass: number;
}

export const ENTRANCE_SPRING: Spring = { stiffness: 400, damping: 30, mass: 1 };
export const EXIT_SPRING: Spring = { stiffness: 700, damping: 40, mass: 1 };

// Position of the spring at `seconds`, 0 at the start and 1 at rest.
export function springPosition({ stiffness, damping, mass }: Spring, seconds: number): number {
  const w0 = Math.sqrt(stiffness / mass);
  const zeta = damping / (2 * Math.sqrt(stiffness * mass));
  if (zeta < 1) {
    const wd = w0 * Math.sqrt(1 - zeta * zeta);
    return 1 - Math.exp(-zeta * w0 * seconds) * (Math.cos(wd * seconds) + ((zeta * w0) / wd) * Math.sin(wd * seconds));
  }
  if (zeta === 1) return 1 - Math.exp(-w0 * seconds) * (1 + w0 * seconds);
  const root = Math.sqrt(zeta * zeta - 1);
  const r1 = -w0 * (zeta - root);
  const r2 = -w0 * (zeta + root);
  return 1 - (r2 * Math.exp(r1 * seconds) - r1 * Math.exp(r2 * seconds)) / (r2 - r1);
}

const SAMPLE_MS = 20;
const REST_MS = 200;
const TOLERANCE = 0.0005;

// The spring counts as settled once it has stayed within the tolerance of its end for the
// rest time, sampled on a fixed step; that moment is the animation's length in ms.
export function springDurationMs(spring: Spring): number {
  let settledSince: number | null = null;
  for (let ms = 0; ms < 60000; ms += SAMPLE_MS) {
    if (Math.abs(1 - springPosition(spring, ms / 1000)) < TOLERANCE) {
      settledSince ??= ms;
      if (ms - settledSince >= REST_MS) return ms;
    } else {
      settledSince = null;
    }
  }
  return 60000;
}

// Progress values on the sampling step from 0 ms to the animation's end (the last is 1).
export function springSamples(spring: Spring): { durationMs: number; progress: number[] } {
  const durationMs = springDurationMs(spring);
  const progress: number[] = [];
  for (let ms = 0; ms < durationMs; ms += SAMPLE_MS) progress.push(springPosition(spring, ms / 1000));
  progress.push(1);
  return { durationMs, progress };
}

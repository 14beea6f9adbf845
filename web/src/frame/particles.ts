// The home screen's particle field: 600 drifting particles and 3 slow halos around the
// middle, trails from a translucent fill, pulled towards the pointer, blinking when the pointer
// rests. Particles are drawn from pre-rendered sprites of their glow (one per degree of hue),
// which looks the same as a fresh gradient per particle and costs a fraction of it without a GPU.

export const PARTICLE_COUNT = 600;
export const HALO_COUNT = 3;
const POINTER_RADIUS = 100;
const TWINKLE_AFTER_MS = 5000;
// Sprites carry the largest radius; smaller particles scale them down.
const SPRITE_RADIUS = 5;
const HUES = 360;

export interface Particle {
  x: number;
  y: number;
  size: number;
  speedX: number;
  speedY: number;
  hue: number;
  opacity: number;
  twinkle: boolean;
  twinkleSpeed: number;
  twinkleDirection: boolean;
}

export interface Halo {
  radius: number;
  rotation: number;
  speed: number;
  hue: number;
}

export function makeParticle(width: number, height: number, random = Math.random): Particle {
  return {
    x: random() * width,
    y: random() * height,
    size: 4 * random() + 1,
    speedX: (random() - 0.5) * 0.8,
    speedY: (random() - 0.5) * 0.8,
    hue: 360 * random(),
    opacity: 0.8 * random() + 0.2,
    twinkle: false,
    twinkleSpeed: 0.03 * random() + 0.01,
    twinkleDirection: random() > 0.5,
  };
}

export function makeHalo(random = Math.random): Halo {
  return {
    radius: 100 * random() + 50,
    rotation: 2 * Math.PI * random(),
    speed: (random() - 0.5) * 0.001,
    hue: 360 * random(),
  };
}

export class ParticleField {
  particles: Particle[] = [];
  halos: Halo[] = [];
  pointerX = 0;
  pointerY = 0;
  lastPointerMove: number;
  twinkleMode = false;
  width = 0;
  height = 0;
  ratio = 1;
  private sprites: HTMLCanvasElement | null = null;
  private spriteCell = 0;
  private spriteColumns = 0;

  constructor(now: number) {
    this.lastPointerMove = now;
  }

  restart(width: number, height: number, ratio: number): void {
    this.width = width;
    this.height = height;
    if (ratio !== this.ratio || !this.sprites) {
      this.ratio = ratio;
      this.sprites = null;
    }
    this.particles = Array.from({ length: PARTICLE_COUNT }, () => makeParticle(width, height));
    this.halos = Array.from({ length: HALO_COUNT }, () => makeHalo());
  }

  pointerMoved(x: number, y: number, now: number): void {
    this.pointerX = x;
    this.pointerY = y;
    this.lastPointerMove = now;
  }

  update(now: number): void {
    if (now - this.lastPointerMove > TWINKLE_AFTER_MS) {
      if (!this.twinkleMode) {
        this.twinkleMode = true;
        for (const particle of this.particles) particle.twinkle = Math.random() < 0.3;
      }
    } else {
      this.twinkleMode = false;
    }
    const { width, height, pointerX, pointerY } = this;
    for (const p of this.particles) {
      const dx = pointerX - p.x;
      const dy = pointerY - p.y;
      if (dx * dx + dy * dy < POINTER_RADIUS * POINTER_RADIUS) {
        const angle = Math.atan2(dy, dx);
        p.speedX += 0.2 * Math.cos(angle);
        p.speedY += 0.2 * Math.sin(angle);
      }
      p.x += p.speedX;
      p.y += p.speedY;
      if (p.x < 0) p.x = width;
      else if (p.x > width) p.x = 0;
      if (p.y < 0) p.y = height;
      else if (p.y > height) p.y = 0;
      p.speedX *= 0.99;
      p.speedY *= 0.99;
      p.hue = (p.hue + 0.1) % 360;
    }
  }

  alphaOf(p: Particle, now: number): number {
    if (!this.twinkleMode || !p.twinkle) return p.opacity;
    const wave = p.twinkleDirection ? Math.sin(now * p.twinkleSpeed) : Math.cos(now * p.twinkleSpeed);
    return p.opacity * (0.5 + 0.5 * wave);
  }

  // Fills the whole backing store: the canvas is opaque from here on.
  clear(context: CanvasRenderingContext2D): void {
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = "rgb(0, 4, 40)";
    context.fillRect(0, 0, context.canvas.width, context.canvas.height);
    context.scale(this.ratio, this.ratio);
  }

  draw(context: CanvasRenderingContext2D, now: number): void {
    const { width, height, ratio } = this;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.globalAlpha = 1;
    context.fillStyle = "rgba(0, 4, 40, 0.1)";
    context.fillRect(0, 0, width, height);

    const cx = width / 2;
    const cy = height / 2;
    for (const halo of this.halos) {
      const gradient = context.createRadialGradient(cx, cy, 0, cx, cy, halo.radius);
      gradient.addColorStop(0, `hsla(${halo.hue}, 70%, 60%, 0.1)`);
      gradient.addColorStop(1, "transparent");
      context.fillStyle = gradient;
      context.beginPath();
      context.arc(cx, cy, halo.radius, halo.rotation, halo.rotation + Math.PI * 1.5);
      context.fill();
      halo.rotation += halo.speed;
    }

    this.update(now);

    const sprites = this.spriteSheet();
    const cell = this.spriteCell;
    const columns = this.spriteColumns;
    for (const p of this.particles) {
      const alpha = this.alphaOf(p, now);
      if (alpha <= 0) continue;
      const hue = Math.floor(p.hue) % HUES;
      context.globalAlpha = alpha;
      const d = p.size * 2;
      context.drawImage(sprites, (hue % columns) * cell, Math.floor(hue / columns) * cell, cell, cell, p.x - p.size, p.y - p.size, d, d);
    }
    context.globalAlpha = 1;
  }

  // One glow per degree of hue at full alpha; a particle's alpha is applied when it is drawn,
  // which scales the whole gradient as a per-particle colour stop would.
  private spriteSheet(): HTMLCanvasElement {
    if (this.sprites) return this.sprites;
    // Its cost shows in the benchmark's first-paint breakdown.
    performance.mark("kt-sprites-start");
    const cell = Math.ceil(SPRITE_RADIUS * 2 * this.ratio);
    const columns = 24;
    const canvas = document.createElement("canvas");
    canvas.width = columns * cell;
    canvas.height = Math.ceil(HUES / columns) * cell;
    const context = canvas.getContext("2d")!;
    const r = cell / 2;
    for (let hue = 0; hue < HUES; hue++) {
      const x = (hue % columns) * cell + r;
      const y = Math.floor(hue / columns) * cell + r;
      const gradient = context.createRadialGradient(x, y, 0, x, y, r);
      gradient.addColorStop(0, `hsla(${hue}, 100%, 90%, 1)`);
      gradient.addColorStop(1, "transparent");
      context.fillStyle = gradient;
      context.beginPath();
      context.arc(x, y, r, 0, Math.PI * 2);
      context.fill();
    }
    this.sprites = canvas;
    this.spriteCell = cell;
    this.spriteColumns = columns;
    performance.mark("kt-sprites-end");
    return canvas;
  }
}

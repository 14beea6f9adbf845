// Entrance and exit animations of the device page. Each animated element starts from its
// kind's offset (or scale and transparency) and springs to its normal place; only transform
// and opacity move, and an element stays hidden until its entrance so it never flashes in
// its end position first.
import { useEffect, useMemo, useRef } from "preact/hooks";
import { ENTRANCE_SPRING, EXIT_SPRING, springSamples } from "./spring";

export type EntranceKind = "header" | "sidebar" | "tab" | "content" | "mouseKey" | "footer";

interface Properties {
  // Transform at the start, as a function of the spring's progress (0 start, 1 end).
  transform: (progress: number) => string;
  fadesIn: boolean;
}

const entrance = springSamples(ENTRANCE_SPRING);
const exit = springSamples(EXIT_SPRING);

function isRendered(element: Element | null): element is HTMLElement {
  return !!element && element.isConnected && element.getClientRects().length > 0;
}

// The kind's start state, measured now (the footer's distance depends on where it sits).
function propertiesOf(kind: EntranceKind, element: HTMLElement): Properties {
  const box = element.getBoundingClientRect();
  const move = (axis: "X" | "Y", distance: number) => (p: number) => `translate${axis}(${distance * (1 - p)}px)`;
  switch (kind) {
    case "header":
      return { transform: move("Y", -60), fadesIn: false };
    case "sidebar":
      return { transform: move("Y", box.height), fadesIn: false };
    case "tab":
      return { transform: move("X", box.width), fadesIn: false };
    case "mouseKey":
      return { transform: move("X", -box.width), fadesIn: false };
    case "footer": {
      const fromBottom = window.innerHeight - box.bottom + box.height;
      return { transform: move("Y", fromBottom > 0 ? fromBottom : box.height), fadesIn: false };
    }
    case "content":
      return { transform: (p) => `scale(${0.5 + 0.5 * p})`, fadesIn: true };
  }
}

function keyframes(properties: Properties, progress: number[], reverse: boolean): Keyframe[] {
  const last = progress.length - 1;
  return progress.map((value, i) => {
    const p = reverse ? 1 - value : value;
    const frame: Keyframe = { offset: i / last, transform: properties.transform(p) };
    if (properties.fadesIn) frame.opacity = Math.min(1, Math.max(0, p));
    return frame;
  });
}

function clearInline(element: HTMLElement): void {
  element.style.removeProperty("transform");
  element.style.removeProperty("opacity");
  if (element.style.transition) {
    // The end state must be computed before the element's own transition returns, or that
    // transition would ease from the start state once more.
    void getComputedStyle(element).transform;
    element.style.removeProperty("transition");
  }
}

export class AnimatedElement {
  animation: Animation | null = null;

  constructor(
    readonly target: HTMLElement,
    readonly properties: Properties,
  ) {}

  // On the next display frame, so that the start state is painted first.
  enter(onEnd: () => void): void {
    requestAnimationFrame(() => {
      if (!this.target.isConnected) return;
      this.target.style.visibility = "visible";
      const animation = this.target.animate(keyframes(this.properties, entrance.progress, false), {
        duration: entrance.durationMs,
        easing: "linear",
      });
      this.animation = animation;
      animation.finished.then(
        () => {
          clearInline(this.target);
          onEnd();
        },
        () => undefined,
      );
    });
  }

  // Plays from the end state back to the start and stays there.
  leave(): Promise<void> {
    this.animation?.cancel();
    if (!isRendered(this.target)) return Promise.resolve();
    const animation = this.target.animate(keyframes(this.properties, exit.progress, true), {
      duration: exit.durationMs,
      easing: "linear",
      fill: "forwards",
    });
    this.animation = animation;
    return animation.finished.then(() => undefined);
  }
}

export class EntranceAnimator {
  animeInstanceList: AnimatedElement[] = [];

  add(element: HTMLElement | null, kind: EntranceKind): void {
    if (!isRendered(element)) return;
    this.remove(element);
    const properties = propertiesOf(kind, element);
    // An element's own transition on transform (the settings panel has one) would otherwise
    // ease into the start state and out of it again around the entrance.
    element.style.transition = "none";
    element.style.transform = properties.transform(0);
    if (properties.fadesIn) element.style.opacity = "0";
    const animated = new AnimatedElement(element, properties);
    this.animeInstanceList.push(animated);
    animated.enter(() => undefined);
  }

  remove(element: HTMLElement): void {
    const index = this.animeInstanceList.findIndex((entry) => entry.target === element);
    if (index < 0) return;
    this.animeInstanceList[index].animation?.cancel();
    this.animeInstanceList.splice(index, 1);
  }

  // The live entries whose element is still on screen; the rest are dropped.
  getAvailableInstance(): AnimatedElement[] {
    this.animeInstanceList = this.animeInstanceList.filter((entry) => isRendered(entry.target));
    return this.animeInstanceList;
  }

  async leave(entry: AnimatedElement): Promise<void> {
    try {
      await entry.leave();
    } finally {
      const index = this.animeInstanceList.indexOf(entry);
      if (index >= 0) this.animeInstanceList.splice(index, 1);
    }
  }
}

// One animator for the page.
export const entranceAnimator = new EntranceAnimator();

export interface EntranceOptions {
  autoStart?: boolean;
  trigger?: boolean;
  // Accepted for the views that pass it; it has no effect.
  delay?: number;
}

export interface EntranceBinding {
  elementRef: ((element: HTMLElement | null) => void) & { current: HTMLElement | null };
  startAnimation: () => void;
  leaveAnimation: () => Promise<void>;
  clearTransform: () => void;
}

export function useEntrance(kind: EntranceKind, { autoStart = true, trigger = false }: EntranceOptions = {}): EntranceBinding {
  const binding = useMemo<EntranceBinding>(() => {
    const elementRef = ((element: HTMLElement | null) => {
      // Hidden from the moment it exists: its entrance makes it visible.
      if (element && element !== elementRef.current) element.style.visibility = "hidden";
      elementRef.current = element;
    }) as EntranceBinding["elementRef"];
    elementRef.current = null;
    return {
      elementRef,
      startAnimation: () => entranceAnimator.add(elementRef.current, kind),
      leaveAnimation: async () => {
        const live = entranceAnimator.animeInstanceList.find((entry) => entry.target === elementRef.current);
        if (live) await entranceAnimator.leave(live);
      },
      clearTransform: () => elementRef.current?.style.removeProperty("transform"),
    };
  }, [kind]);

  const mounted = useRef(false);
  useEffect(() => {
    if (!mounted.current) {
      mounted.current = true;
      if (autoStart) binding.startAnimation();
      return;
    }
    if (trigger) binding.startAnimation();
    else if (binding.elementRef.current) binding.elementRef.current.style.visibility = "hidden";
  }, [trigger]);

  useEffect(
    () => () => {
      const element = binding.elementRef.current;
      if (element?.isConnected) void binding.leaveAnimation();
      else if (element) entranceAnimator.remove(element);
    },
    [binding],
  );
  return binding;
}

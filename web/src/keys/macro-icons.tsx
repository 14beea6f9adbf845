// The macro views' pictures, drawn in currentColor so that hover and selection recolour them.

type IconProps = { size?: number };

const frame = (size: number) => ({
  width: size,
  height: size,
  viewBox: "0 0 24 24",
  fill: "none",
  stroke: "currentColor",
  "stroke-width": 1.6,
  "stroke-linecap": "round" as const,
  "stroke-linejoin": "round" as const,
  "aria-hidden": "true" as const,
});

// Mode 2: a circle of two arrows with a pointer inside.
export function HoldLoopIcon({ size = 24 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <path d="M19.5 9A8 8 0 0 0 5 7.5M4.5 15A8 8 0 0 0 19 16.5" />
      <path d="M5 3.5v4h4M19 20.5v-4h-4" />
      <path d="M10.5 8.5v7l1.8-1.6 1.3 2.8 1.2-.6-1.3-2.7 2.3-.2z" />
    </svg>
  );
}

// Mode 4: a toggle switch.
export function ToggleIcon({ size = 24 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <rect x="2.5" y="7" width="19" height="10" rx="5" />
      <circle cx="16.5" cy="12" r="3" />
    </svg>
  );
}

// Mode 3: two overlapping squares with a knob.
export function OtherKeyIcon({ size = 24 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <rect x="3" y="3" width="12" height="12" rx="2" />
      <rect x="9" y="9" width="12" height="12" rx="2" />
      <circle cx="15" cy="15" r="2" />
    </svg>
  );
}

// Mode 0: two arrows in a loop around the digit 1.
export function RepeatOnceIcon({ size = 24 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <path d="M4 10a8 8 0 0 1 14-4.5M20 14a8 8 0 0 1-14 4.5" />
      <path d="M18.5 2v4h-4M5.5 22v-4h4" />
      <path d="M10.5 10l1.8-1.5V16" />
    </svg>
  );
}

export const modeIcons: Record<number, (props: IconProps) => preact.JSX.Element> = {
  2: HoldLoopIcon,
  4: ToggleIcon,
  3: OtherKeyIcon,
  0: RepeatOnceIcon,
};

// The title and tip keys of each play mode.
export const modeTexts: Record<number, { title: string; tip: string }> = {
  2: { title: "cycleWhileHolding", tip: "cycleWhileHoldingTip" },
  4: { title: "loopSameKeysPressed", tip: "loopSameKeysPressedTip" },
  3: { title: "loopOtherKeysPressed", tip: "loopOtherKeysPressedTip" },
  0: { title: "cyclicRepetition", tip: "onceMacro" },
};

export function PenIcon() {
  return (
    <svg width="20" height="20" viewBox="0 0 20 20" fill="none" stroke="#ffffff" stroke-width="1.5" aria-hidden="true">
      <path d="M9 3.5H4a1 1 0 0 0-1 1V16a1 1 0 0 0 1 1h11.5a1 1 0 0 0 1-1v-5" />
      <path d="M14.5 2.5l3 3L10 13l-3.5.5.5-3.5z" />
    </svg>
  );
}

export function BinIcon() {
  return (
    <svg width="20" height="20" viewBox="0 0 20 20" fill="none" stroke="#ffffff" stroke-width="1.5" aria-hidden="true">
      <path d="M3 5h14M8 5V3h4v2M5 5l1 12h8l1-12M8.5 8.5v5.5M11.5 8.5v5.5" />
    </svg>
  );
}

export function PencilIcon() {
  return (
    <svg width="20" height="20" viewBox="0 0 20 20" fill="none" stroke="currentColor" stroke-width="1.5" aria-hidden="true">
      <path d="M13.5 3l3.5 3.5L7 16.5H3.5V13z M11.5 5l3.5 3.5" />
    </svg>
  );
}

export function CrossIcon({ size = 24 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <path d="M6 6l12 12M18 6L6 18" />
    </svg>
  );
}

export function TickIcon({ size = 24 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <path d="M4.5 12.5l5 5L19.5 7" />
    </svg>
  );
}

export function PlusIcon({ size = 20 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <path d="M12 5v14M5 12h14" />
    </svg>
  );
}

export function ClockIcon({ size = 20 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <circle cx="12" cy="12" r="9" />
      <path d="M12 7v5l3.5 2" />
    </svg>
  );
}

export function PlayIcon() {
  return (
    <svg width="24" height="24" viewBox="0 0 24 24" fill="currentColor" aria-hidden="true">
      <path d="M8 5.5v13l10.5-6.5z" />
    </svg>
  );
}

export function StopIcon() {
  return (
    <svg width="24" height="24" viewBox="0 0 24 24" fill="currentColor" aria-hidden="true">
      <rect x="6.5" y="6.5" width="11" height="11" rx="1.5" />
    </svg>
  );
}

// A mouse seen from above with its five buttons; `marked` is the chosen one.
export function MousePictogram({ marked, choosing }: { marked: number | null; choosing: boolean }) {
  const part = (button: number) => {
    if (marked !== button) return "mouse-part";
    return choosing ? "mouse-part marked choosing" : "mouse-part marked";
  };
  return (
    <svg width="44" height="54" viewBox="0 0 44 54" aria-hidden="true" class="mouse-pictogram">
      <path class="mouse-body" d="M4 20v14a18 18 0 0 0 36 0V20z" />
      <path class={part(0) + (marked === 0 ? " left" : "")} d="M4 20V18A18 18 0 0 1 20.5 2V20z" />
      <path class={part(2)} d="M40 20V18A18 18 0 0 0 23.5 2V20z" />
      <rect class={part(1)} x="19.5" y="7" width="5" height="9" rx="2.5" />
      <rect class={part(3)} x="1" y="27" width="3" height="7" rx="1" />
      <rect class={part(4)} x="1" y="36" width="3" height="7" rx="1" />
    </svg>
  );
}

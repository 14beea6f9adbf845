// The tab bar's 20 x 20 line icons, drawn in the current text colour so the selected tab's
// colour reaches them.
import type { JSX } from "preact";

function Icon({ children }: { children: JSX.Element | JSX.Element[] }) {
  return (
    <svg
      class="tab-icon"
      width="20"
      height="20"
      viewBox="0 0 20 20"
      fill="none"
      stroke="currentColor"
      stroke-width="1.5"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

// A mouse outline with its button seam and wheel.
export function KeyIcon() {
  return (
    <Icon>
      <rect x="5" y="2" width="10" height="16" rx="5" />
      <path d="M10 2.5v5M5.5 7.5h9" />
      <path d="M10 4.5v1.5" stroke-width="2" />
    </Icon>
  );
}

// A crosshair: the pointer's precision.
export function DpiIcon() {
  return (
    <Icon>
      <circle cx="10" cy="10" r="6" />
      <circle cx="10" cy="10" r="1.5" />
      <path d="M10 1.5v3M10 15.5v3M1.5 10h3M15.5 10h3" />
    </Icon>
  );
}

// A gauge with its needle.
export function PerformanceIcon() {
  return (
    <Icon>
      <path d="M3.5 15a7.5 7.5 0 1 1 13 0" />
      <path d="M10 11.5l3.5-4" />
      <circle cx="10" cy="12" r="1.2" />
      <path d="M5.5 15.5h9" />
    </Icon>
  );
}

// Three sliders.
export function OtherSettingsIcon() {
  return (
    <Icon>
      <path d="M3 5h14M3 10h14M3 15h14" />
      <circle cx="7" cy="5" r="1.8" fill="currentColor" />
      <circle cx="13" cy="10" r="1.8" fill="currentColor" />
      <circle cx="9" cy="15" r="1.8" fill="currentColor" />
    </Icon>
  );
}

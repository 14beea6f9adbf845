// The mouse picture with one callout per button: a box naming the button's function (click
// to select, drop a function on it), the two lines and the dot that point at the button, and
// the restore menu that a box opens on hover or focus while its button is not at its factory
// function.
import { useEffect, useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import type { Callout } from "../lib/rpc-types";
import { assetBasePath } from "../platform/page-address";
import { carriesKeyDrag, droppedText } from "./key-drag";

// The pictures, fetched once each: inline, so that each button is a shape of the page (in the
// picture box's coordinates, which are the callouts' own).
const pictures = new Map<string, Promise<SVGSVGElement | null>>();

function loadPicture(name: string): Promise<SVGSVGElement | null> {
  let picture = pictures.get(name);
  if (!picture) {
    picture = fetch(`${assetBasePath()}/products/${encodeURIComponent(name)}.svg`)
      .then((answer) => (answer.ok ? answer.text() : Promise.reject(new Error(`HTTP ${answer.status}`))))
      .then((text) => {
        const root = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
        if (!(root instanceof SVGSVGElement)) throw new Error("not an SVG document");
        return root;
      })
      .catch((error: unknown) => {
        console.error(`keys: the mouse picture ${name} cannot be shown`, error);
        pictures.delete(name);
        return null;
      });
    pictures.set(name, picture);
  }
  return picture;
}

function MousePicture({ name }: { name: string }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    let current = true;
    void loadPicture(name).then((svg) => {
      if (!current || !box.current) return;
      if (svg) box.current.replaceChildren(document.importNode(svg, true));
      else box.current.replaceChildren();
    });
    return () => {
      current = false;
    };
  }, [name]);
  return <div class="mouse-picture" ref={box} aria-hidden="true" data-picture={name} />;
}

export interface CalloutActions {
  select: (position: number) => void;
  drop: (position: number, data: string) => void;
  restore: (position: number) => void;
}

const px = (value: number) => `${value}px`;

function CalloutLines({ callout, selected }: { callout: Callout; selected: boolean }) {
  const { layout } = callout;
  const tone = selected ? "callout-mark selected" : "callout-mark";
  return (
    <>
      <span
        class={`${tone} callout-line`}
        aria-hidden="true"
        style={{ left: px(layout.line1Left), top: px(layout.line1Top), width: px(layout.line1Width) }}
      />
      <span
        class={`${tone} callout-line`}
        aria-hidden="true"
        style={{
          left: px(layout.line2Left),
          top: px(layout.line2Top),
          width: px(layout.line2Width),
          transform: `rotate(${layout.line2Rotate}deg)`,
        }}
      />
      <span class={`${tone} callout-dot`} aria-hidden="true" style={{ left: px(layout.keyDotLeft), top: px(layout.keyDotTop) }} />
    </>
  );
}

function CalloutBox({
  callout,
  selected,
  menuOpen,
  setMenuOpen,
  actions,
}: {
  callout: Callout;
  selected: boolean;
  menuOpen: boolean;
  setMenuOpen: (open: boolean) => void;
  actions: CalloutActions;
}) {
  const [dropping, setDropping] = useState(false);
  const { layout, position } = callout;
  const label = callout.translateLabel ? t(callout.label) : callout.label;
  // "Right button: F5": which button this is stays with it whatever its function.
  const named = callout.button ? t("calloutButtonFunction", { button: t(callout.button), function: label }) : label;
  const canRestore = !callout.atDefault;
  const place: Record<string, string> = { top: px(layout.keyTop) };
  if (layout.keyLeft !== null && layout.keyLeft !== undefined) place.left = px(layout.keyLeft);
  if (layout.keyRight !== null && layout.keyRight !== undefined) place.right = px(layout.keyRight);

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDropping(false);
    const data = droppedText(event);
    if (data !== null) actions.drop(position, data);
  };
  // Dragging over a box accepts only our drags, so that nothing else can be dropped here.
  const onDragOver = (event: DragEvent) => {
    if (!carriesKeyDrag(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
    setDropping(true);
  };

  const boxClass = ["callout-box", selected && "selected", dropping && "dropping"].filter(Boolean).join(" ");
  return (
    <div
      class="callout"
      data-position={position}
      style={place}
      // The menu follows the pointer or the focus; it shows while the button is changed, which
      // the core may report only after the pointer or the focus arrived.
      onMouseEnter={() => setMenuOpen(true)}
      onMouseLeave={() => setMenuOpen(false)}
      onFocusIn={() => setMenuOpen(true)}
      onFocusOut={(event) => {
        const next = event.relatedTarget as Node | null;
        if (!next || !(event.currentTarget as HTMLElement).contains(next)) setMenuOpen(false);
      }}
      onKeyDown={(event) => {
        if (event.key !== "Escape" || !(menuOpen && canRestore)) return;
        event.preventDefault();
        setMenuOpen(false);
        (event.currentTarget as HTMLElement).querySelector<HTMLElement>(".callout-box")?.focus();
      }}
    >
      <button
        type="button"
        class={boxClass}
        aria-pressed={selected}
        aria-label={named}
        // No tooltip over the open restore menu (WebKitGTK draws it above the page).
        title={menuOpen && canRestore ? undefined : named}
        onClick={() => actions.select(position)}
        onDragEnter={onDragOver}
        onDragOver={onDragOver}
        onDragLeave={() => setDropping(false)}
        onDrop={onDrop}
      >
        <span class="callout-label">{label}</span>
      </button>
      {menuOpen && canRestore ? (
        <div class="restore-menu">
          <button
            type="button"
            class="restore-menu-item"
            onClick={(event) => {
              // Restoring is not also a click on the callout.
              event.stopPropagation();
              // The focus stays on this callout rather than falling to the page with the menu.
              const box = (event.currentTarget as HTMLElement).closest(".callout")?.querySelector<HTMLElement>(".callout-box");
              box?.focus();
              setMenuOpen(false);
              actions.restore(position);
            }}
          >
            {t("restoreDefault")}
          </button>
        </div>
      ) : null}
    </div>
  );
}

// The Tab order of the boxes is the order they are drawn in: top to bottom, left before right.
// A box placed by its left edge sits right of the picture (one placed by its right edge, left of it).
const onRight = (callout: Callout) => (callout.layout.keyLeft === null || callout.layout.keyLeft === undefined ? 0 : 1);
const drawnOrder = (a: Callout, b: Callout) => a.layout.keyTop - b.layout.keyTop || onRight(a) - onRight(b);

export function MouseCallouts({
  picture,
  callouts,
  selKeyIndex,
  actions,
}: {
  picture: string;
  callouts: Callout[];
  selKeyIndex: number;
  actions: CalloutActions;
}) {
  // The position whose restore menu is open, null when none.
  const [menuFor, setMenuFor] = useState<number | null>(null);
  return (
    <>
      <MousePicture name={picture} />
      {callouts.map((callout) => (
        <CalloutLines key={`lines-${callout.position}`} callout={callout} selected={callout.position === selKeyIndex} />
      ))}
      {callouts
        .filter((callout) => callout.showBox)
        .sort(drawnOrder)
        .map((callout) => (
          <CalloutBox
            key={`box-${callout.position}`}
            callout={callout}
            selected={callout.position === selKeyIndex}
            menuOpen={menuFor === callout.position}
            setMenuOpen={(open) => setMenuFor((now) => (open ? callout.position : now === callout.position ? null : now))}
            actions={actions}
          />
        ))}
    </>
  );
}

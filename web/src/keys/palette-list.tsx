// One function palette: its tip, then its groups, each with a header that folds its rows
// away. A row is assigned by a click (or Enter/Space: the keyboard's way instead of a drag)
// to the selected button, or dragged onto any callout. The keyboard palette's hundred rows
// also have a filter field (Enter there assigns the only row left) and a row that assigns the
// key pressed next.
import { useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { useRovingFocus } from "../lib/roving-focus";
import type { Palette, PaletteRow } from "../lib/rpc-types";
import { rowPayload, startKeyDrag } from "./key-drag";
import { PressKeyRow } from "./press-key-row";

export interface RowRef {
  group: number;
  row: number;
}

export interface PaletteViewState {
  // The row last assigned by a click, drawn highlighted.
  highlighted: RowRef | null;
  // Indexes of the folded groups (every group starts expanded).
  collapsed: ReadonlySet<number>;
}

export const initialPaletteState: PaletteViewState = { highlighted: null, collapsed: new Set() };

function Chevron({ up }: { up: boolean }) {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2">
      <path d={up ? "M6 15l6-6 6 6" : "M6 9l6 6 6-6"} />
    </svg>
  );
}

function RowContent({ palette, row }: { palette: Palette; row: PaletteRow }) {
  const name = rowName(palette, row);
  if (!palette.showDesc) return <span class="palette-row-name">{name}</span>;
  return (
    <>
      <span class="palette-row-name">{name}</span>
      {row.desc ? <span class="palette-row-desc">{t(row.desc)}</span> : null}
    </>
  );
}

// A keyboard key shows its label under the user's layout where the core gave one.
const rowName = (palette: Palette, row: PaletteRow) => row.label || (palette.translateNames ? t(row.name) : row.name);

// The rows whose shown name holds the filter's text (letter case aside), by group.
function matchingRows(palette: Palette, filter: string): RowRef[][] {
  const wanted = filter.trim().toLocaleLowerCase();
  return palette.groups.map((group, g) =>
    group.rows.flatMap((row, r) => (!wanted || rowName(palette, row).toLocaleLowerCase().includes(wanted) ? [{ group: g, row: r }] : [])),
  );
}

export function PaletteList({
  palette,
  state,
  onToggleGroup,
  onAssign,
}: {
  palette: Palette;
  state: PaletteViewState;
  onToggleGroup: (group: number) => void;
  onAssign: (at: RowRef) => void;
}) {
  // The headers and rows are one Tab stop, gone through with the arrows and by typing.
  const scroll = useRovingFocus<HTMLDivElement>({ items: ".palette-row, .palette-group-header" });
  const rowClass = palette.showDesc ? "palette-row command-row" : "palette-row";
  const filtered = palette.id === "keyboardKey";
  const [filter, setFilter] = useState("");
  const shown = matchingRows(palette, filtered ? filter : "");
  const shownCount = shown.reduce((sum, rows) => sum + rows.length, 0);
  const onFilterKey = (event: KeyboardEvent) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const only = shown.flat();
    if (only.length === 1) onAssign(only[0]);
  };
  return (
    <div class={filtered ? "palette filtered" : "palette"}>
      <p class="palette-tip">{t(palette.tip)}</p>
      {filtered && (
        <div class="palette-filter">
          <input
            type="search"
            class="palette-filter-field"
            value={filter}
            placeholder={t("paletteFilter")}
            aria-label={t("paletteFilter")}
            aria-describedby="palette-filter-count"
            onInput={(event) => setFilter((event.target as HTMLInputElement).value)}
            onKeyDown={onFilterKey}
          />
          <p id="palette-filter-count" class="visually-hidden" role="status">
            {filter ? t("paletteFilterCount", { count: shownCount }) : ""}
          </p>
        </div>
      )}
      <div class="palette-scroll" ref={scroll}>
        {filtered && !filter && <PressKeyRow onAssign={onAssign} />}
        {filtered && filter && shownCount === 0 && <p class="palette-filter-none">{t("paletteFilterNone")}</p>}
        {palette.groups.map((group, g) => {
          const rowsShown = shown[g];
          if (rowsShown.length === 0) return null;
          const expanded = !state.collapsed.has(g);
          const rowsId = `palette-${palette.id}-group-${g}`;
          return (
            <section class="palette-group" key={g}>
              <button type="button" class="palette-group-header" aria-expanded={expanded} aria-controls={rowsId} onClick={() => onToggleGroup(g)}>
                <span class="palette-group-name">{t(group.name)}</span>
                <span class="palette-group-toggle">
                  <Chevron up={expanded} />
                </span>
              </button>
              {/* Folded rows leave the tab order and the accessibility tree. */}
              <div class={expanded ? "palette-rows-frame" : "palette-rows-frame collapsed"} id={rowsId} inert={!expanded}>
                <ul class="palette-rows">
                  {rowsShown.map(({ row: r }) => {
                    const row = group.rows[r];
                    const highlighted = state.highlighted?.group === g && state.highlighted.row === r;
                    return (
                      <li key={r}>
                        <button
                          type="button"
                          class={highlighted ? `${rowClass} highlighted` : rowClass}
                          draggable
                          onDragStart={(event) => startKeyDrag(event, rowPayload(palette, row, t))}
                          onClick={() => onAssign({ group: g, row: r })}
                        >
                          <RowContent palette={palette} row={row} />
                        </button>
                      </li>
                    );
                  })}
                </ul>
              </div>
            </section>
          );
        })}
      </div>
    </div>
  );
}

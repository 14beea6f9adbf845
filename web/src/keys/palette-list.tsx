// One function palette: its tip, then its groups, each with a header that folds its rows
// away. A row is assigned by a click (or Enter/Space: the keyboard's way instead of a drag)
// to the selected button, or dragged onto any callout.
import { t } from "../lib/i18n";
import type { Palette, PaletteRow } from "../lib/rpc-types";
import { rowPayload, startKeyDrag } from "./key-drag";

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
  const name = palette.translateNames ? t(row.name) : row.name;
  if (!palette.showDesc) return <span class="palette-row-name">{name}</span>;
  return (
    <>
      <span class="palette-row-name">{name}</span>
      {row.desc ? <span class="palette-row-desc">{t(row.desc)}</span> : null}
    </>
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
  const rowClass = palette.showDesc ? "palette-row command-row" : "palette-row";
  return (
    <div class="palette">
      <p class="palette-tip">{t(palette.tip)}</p>
      <div class="palette-scroll">
        {palette.groups.map((group, g) => {
          const expanded = !state.collapsed.has(g);
          const rowsId = `palette-${palette.id}-group-${g}`;
          return (
            <section class="palette-group" key={g}>
              <button
                type="button"
                class="palette-group-header"
                aria-expanded={expanded}
                aria-controls={rowsId}
                onClick={() => onToggleGroup(g)}
              >
                <span class="palette-group-name">{t(group.name)}</span>
                <span class="palette-group-toggle">
                  <Chevron up={expanded} />
                </span>
              </button>
              {/* Folded rows leave the tab order and the accessibility tree. */}
              <div class={expanded ? "palette-rows-frame" : "palette-rows-frame collapsed"} id={rowsId} inert={!expanded}>
                <ul class="palette-rows">
                  {group.rows.map((row, r) => {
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

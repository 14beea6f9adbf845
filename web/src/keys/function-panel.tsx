// The function panel beside the mouse: four sub-tabs (system, keyboard, commands, macros).
// It exists only while a button is selected, so its sub-tab, highlighted rows and folded
// groups start afresh each time it opens; switching sub-tabs keeps them.
import { useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import type { Palette, PaletteId } from "../lib/rpc-types";
import { useEntrance } from "../frame/entrance";
import { MacroLibraryPanel } from "./macro-library-panel";
import { initialPaletteState, PaletteList, type PaletteViewState, type RowRef } from "./palette-list";

const SUB_TABS = ["systemKey", "keyboardKey", "order", "recordMacro"] as const;
type SubTab = (typeof SUB_TABS)[number];

type PaletteStates = Partial<Record<PaletteId, PaletteViewState>>;

export function FunctionPanel({ palettes, shown }: { palettes: Palette[]; shown: boolean }) {
  const { elementRef } = useEntrance("mouseKey", { trigger: shown });
  const [current, setCurrent] = useState<SubTab>("systemKey");
  const [states, setStates] = useState<PaletteStates>({});
  const stateOf = (id: PaletteId) => states[id] ?? initialPaletteState;
  const update = (id: PaletteId, change: (state: PaletteViewState) => PaletteViewState) =>
    setStates((all) => ({ ...all, [id]: change(all[id] ?? initialPaletteState) }));

  const toggleGroup = (id: PaletteId, group: number) =>
    update(id, (state) => {
      const collapsed = new Set(state.collapsed);
      if (collapsed.has(group)) collapsed.delete(group);
      else collapsed.add(group);
      return { ...state, collapsed };
    });

  const assign = (id: PaletteId, at: RowRef) => {
    rpc()
      .call("keys.assignRow", { palette: id, ...at })
      // A refused click (the left button) highlights nothing; the core has said why.
      .then((assigned) => assigned && update(id, (state) => ({ ...state, highlighted: at })))
      .catch((error: unknown) => console.error("keys: assigning the row failed", error));
  };

  const onTabKey = (event: KeyboardEvent) => {
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const next = SUB_TABS[(SUB_TABS.indexOf(current) + step + SUB_TABS.length) % SUB_TABS.length];
    setCurrent(next);
    document.getElementById(`keys-subtab-${next}`)?.focus();
  };

  const palette = palettes.find((p) => p.id === current);
  return (
    <div ref={elementRef} class="function-panel">
      <div class="function-panel-inner">
        <div class="sub-tabs" role="tablist" aria-label={t("keySetting")} onKeyDown={onTabKey}>
          {SUB_TABS.map((tab) => (
            <button
              type="button"
              role="tab"
              id={`keys-subtab-${tab}`}
              class={tab === current ? "sub-tab selected" : "sub-tab"}
              aria-selected={tab === current}
              aria-controls="keys-subtab-panel"
              tabIndex={tab === current ? 0 : -1}
              onClick={() => setCurrent(tab)}
            >
              {t(tab)}
            </button>
          ))}
        </div>
        <div class="sub-tab-panel" id="keys-subtab-panel" role="tabpanel" aria-labelledby={`keys-subtab-${current}`}>
          {current === "recordMacro" ? (
            <MacroLibraryPanel />
          ) : palette ? (
            <PaletteList
              key={palette.id}
              palette={palette}
              state={stateOf(palette.id)}
              onToggleGroup={(group) => toggleGroup(palette.id, group)}
              onAssign={(at) => assign(palette.id, at)}
            />
          ) : null}
        </div>
      </div>
    </div>
  );
}

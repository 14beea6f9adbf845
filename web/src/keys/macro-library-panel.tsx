// The macro library panel: the fourth sub-tab of the button assignment view's function panel.
// The macros in library order, each assigned to the selected button by a click or to any
// button by dragging it onto a callout; edit and delete; "Create macro"; how much of the
// mouse's macro memory the library takes, and the upload in progress.
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { useRovingFocus } from "../lib/roving-focus";
import type { MacroRow } from "../lib/rpc-types";
import { useViewState } from "../lib/view-state";
import { MacroDialog } from "./macro-dialog";
import { report } from "./macro-event-boxes";
import { BinIcon, PenIcon, PlusIcon } from "./macro-icons";
import "./macro.css";

// The drag format and binding type under which callouts accept a function.
export const KEY_DRAG_FORMAT = "keyCode";
const MACRO_BINDING = 112;

function MacroRowView({ macro, position }: { macro: MacroRow; position: number }) {
  const onDragStart = (event: DragEvent) => {
    const payload = { type: MACRO_BINDING, keyName: macro.name, code1: position, code2: 0, code3: macro.type };
    event.dataTransfer?.setData(KEY_DRAG_FORMAT, JSON.stringify(payload));
    if (event.dataTransfer) event.dataTransfer.effectAllowed = "copy";
  };
  return (
    <li class={macro.mend ? "macro-row macro-row-needs-mending" : "macro-row"} draggable onDragStart={onDragStart} data-position={position}>
      <button
        type="button"
        class="macro-row-name"
        title={macro.mend ? `${macro.name}\n${macro.mend}` : macro.name}
        onClick={() => rpc().call("macroLibrary.assign", { position }).catch(report("assigning"))}
      >
        {macro.name}
      </button>
      {macro.mend && (
        <span class="macro-row-mend" role="note" title={macro.mend}>
          {t("macroNeedsMending")}
        </span>
      )}
      <button
        type="button"
        class="macro-row-icon macro-row-edit"
        aria-label={`${t("edit")} ${macro.name}`}
        onClick={() => rpc().call("macroLibrary.openEdit", { position }).catch(report("opening the editor"))}
      >
        <PenIcon />
      </button>
      <button
        type="button"
        class="macro-row-icon macro-row-delete"
        aria-label={`${t("delete")} ${macro.name}`}
        onClick={() => rpc().call("macroLibrary.deleteMacro", { position }).catch(report("deleting"))}
      >
        <BinIcon />
      </button>
    </li>
  );
}

// An empty library still takes the mouse's macro table; the line then says there is no macro
// rather than a share nobody made.
function MemoryMeter({ used, total, empty }: { used: number | null; total: number; empty: boolean }) {
  if (used === null) return null;
  const text = empty ? t("macroMemoryEmpty", { total }) : t("macroMemoryUsage", { used, total });
  return (
    <div class="macro-memory">
      <meter min={0} max={total} high={total * 0.9} value={empty ? 0 : used} aria-label={text} />
      <span>{text}</span>
    </div>
  );
}

function UploadProgress({ phase }: { phase: string }) {
  const text = t(phase === "verifying" ? "macroVerifying" : "macroUploading");
  return (
    <div class="macro-upload" role="status">
      <progress aria-label={text} />
      <span>{text}</span>
    </div>
  );
}

export function MacroLibraryPanel() {
  const state = useViewState("macroLibrary");
  // The list is one Tab stop: Up and Down go through the macros, Left and Right to their buttons.
  const list = useRovingFocus<HTMLUListElement>({ items: "button", rows: ".macro-row" });
  if (!state) return <div class="macro-library" aria-busy="true" />;
  return (
    <div class="macro-library">
      <p class="macro-tip">{t("macroAssignTip")}</p>
      <button
        type="button"
        class="macro-new"
        disabled={!state.canCreate}
        onClick={() => rpc().call("macroLibrary.openCreate", {}).catch(report("opening the dialog"))}
      >
        <PlusIcon size={20} />
        {t("newMacro")}
      </button>
      <ul class="macro-list" ref={list} aria-label={t("recordMacro")}>
        {state.macros.map((macro, position) => (
          <MacroRowView key={`${position}:${macro.name}`} macro={macro} position={position} />
        ))}
      </ul>
      {state.macros.length === 0 && <p class="empty-hint macro-empty-hint">{t("macroLibraryEmpty")}</p>}
      <MemoryMeter used={state.memory.used} total={state.memory.total} empty={state.macros.length === 0} />
      {state.upload && <UploadProgress phase={state.upload.phase} />}
      <MacroDialog state={state.dialog} memoryTotal={state.memory.total} />
    </div>
  );
}

// The profile panel of the device page's left column: the stored profiles, the one in use,
// switching, create / rename / delete dialogs, export to a file and import from one. The
// core applies every rule; the page keeps what is being typed and which dialog is open.
// Shared with the core, which applies the same limits.
import limits from "../../../resources/view_limits.json";
import { useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { DialogHeader } from "../lib/dialog-header";
import { useModalDialog } from "../lib/modal-dialog";
import { rpc } from "../lib/rpc-client";
import type { ProfileRow } from "../lib/rpc-types";
import { useViewState } from "../lib/view-state";
import { textParts } from "./text-parts";
import { AppsDialog } from "./apps-dialog";
import "./profile-panel.css";

const MAX_NAME = limits.profileNameLength;
// The core reads at most this much of a chosen file.
const MAX_FILE_BYTES = limits.profileFileBytes;

function report(what: string) {
  return (error: unknown) => console.error(`profile: ${what} failed`, error);
}

async function importFile(file: File): Promise<void> {
  const client = rpc();
  if (file.size > MAX_FILE_BYTES) {
    await client.call("profile.importProfile", { size: file.size, text: "", first: true, final: true });
    return;
  }
  let text: string;
  try {
    text = await file.text();
  } catch (error) {
    // A file that cannot be read at all gives no message.
    console.error("profile: the chosen file could not be read", error);
    return;
  }
  const parts = textParts(text);
  for (let i = 0; i < parts.length; i++) {
    await client.call("profile.importProfile", {
      size: file.size,
      text: parts[i],
      first: i === 0,
      final: i === parts.length - 1,
    });
  }
}

async function exportProfile(position: number): Promise<void> {
  const file = await rpc().call("profile.exportProfile", { position });
  const url = URL.createObjectURL(new Blob([file.text], { type: file.mediaType }));
  const link = document.createElement("a");
  link.href = url;
  link.download = file.fileName;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

function PlusIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="1.6">
      <path d="M8 2v12M2 8h12" />
    </svg>
  );
}

function ImportIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" fill="none" stroke="#ffffff" stroke-width="1.4">
      <path d="M8 2v8M4.5 6.5 8 10l3.5-3.5M2.5 11v2.5h11V11" />
    </svg>
  );
}

function MoreIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" fill="#ffffff">
      <circle cx="3" cy="8" r="1.4" />
      <circle cx="8" cy="8" r="1.4" />
      <circle cx="13" cy="8" r="1.4" />
    </svg>
  );
}

function CreateDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [name, setName] = useState("");
  const [error, setError] = useState<string | null>(null);
  const ref = useModalDialog(open, onClose);
  const check = (value: string) => {
    setName(value);
    rpc()
      .call("profile.checkCreateName", { name: value })
      .then((answer) => setError(answer.error), report("checking the name"));
  };
  const confirm = async () => {
    const answer = await rpc().call("profile.createProfile", { name });
    setError(answer.error);
    if (!answer.error) onClose();
  };
  return (
    <dialog ref={ref} class="profile-dialog create-dialog" aria-labelledby="create-title" onClose={() => (setName(""), setError(null))}>
      {open && (
        <form method="dialog" onSubmit={(event) => (event.preventDefault(), void confirm().catch(report("creating")))}>
          <DialogHeader id="create-title" title={t("createConfigName")} onClose={onClose} />
          <div class="profile-dialog-body">
            <p class="create-tip">{t("createConfigTip")}</p>
            <div class={error ? "name-field has-error" : "name-field"}>
              <input
                type="text"
                autofocus
                value={name}
                maxLength={MAX_NAME}
                placeholder={t("enterConfigName")}
                aria-label={t("enterConfigName")}
                aria-invalid={!!error}
                aria-describedby="create-error"
                onInput={(event) => check((event.target as HTMLInputElement).value)}
              />
              <span class="name-count" aria-hidden="true">
                {name.length}/{MAX_NAME}
              </span>
            </div>
            <p id="create-error" class="name-error" role="alert">
              {error ?? ""}
            </p>
          </div>
          <footer class="profile-dialog-footer">
            <button type="submit" class="button-primary">
              {t("ok")}
            </button>
            <button type="button" class="button-outline" onClick={onClose}>
              {t("cancel")}
            </button>
          </footer>
        </form>
      )}
    </dialog>
  );
}

function RenameDialog({ position, current, onClose }: { position: number | null; current: string; onClose: () => void }) {
  const [name, setName] = useState(current);
  const [error, setError] = useState<string | null>(null);
  const ref = useModalDialog(position !== null, onClose);
  const lastPosition = useRef<number | null>(null);
  if (position !== lastPosition.current) {
    lastPosition.current = position;
    if (position !== null) {
      setName(current);
      setError(null);
    }
  }
  const check = (value: string) => {
    setName(value);
    if (position === null) return;
    rpc()
      .call("profile.checkRenameName", { position, name: value })
      .then((answer) => setError(answer.error), report("checking the name"));
  };
  const confirm = async () => {
    if (position === null) return;
    const answer = await rpc().call("profile.renameProfile", { position, name });
    setError(answer.error);
    if (!answer.error) onClose();
  };
  return (
    <dialog ref={ref} class="profile-dialog large" aria-labelledby="rename-title">
      {position !== null && (
        <form method="dialog" onSubmit={(event) => (event.preventDefault(), void confirm().catch(report("renaming")))}>
          <DialogHeader id="rename-title" title={t("rename")} onClose={onClose} />
          <label class="rename-label" for="rename-field">
            {t("enterConfigName")}
          </label>
          <input
            id="rename-field"
            type="text"
            autofocus
            value={name}
            maxLength={MAX_NAME}
            placeholder={t("enterConfigName")}
            aria-invalid={!!error}
            aria-describedby="rename-error"
            onInput={(event) => check((event.target as HTMLInputElement).value)}
          />
          <p id="rename-error" class="name-error" role="alert">
            {error ?? ""}
          </p>
          <footer class="profile-dialog-footer">
            <button type="submit" class="button-primary narrow" disabled={!!error || name.length === 0}>
              {t("ok")}
            </button>
            <button type="button" class="button-outline narrow" onClick={onClose}>
              {t("cancel")}
            </button>
          </footer>
        </form>
      )}
    </dialog>
  );
}

function DeleteDialog({ position, name, onClose }: { position: number | null; name: string; onClose: () => void }) {
  const ref = useModalDialog(position !== null, onClose);
  const remove = async () => {
    if (position === null) return;
    await rpc().call("profile.delProfile", { position });
    onClose();
  };
  return (
    <dialog ref={ref} class="profile-dialog large" role="alertdialog" aria-labelledby="delete-title" aria-describedby="delete-text">
      {position !== null && (
        <>
          <DialogHeader id="delete-title" title={t("delConfigFile")} onClose={onClose} />
          <p id="delete-text" class="delete-text">
            {t("sureDelPre")}
            <strong>{name}</strong>
            {t("sureDelAfter")}
          </p>
          <footer class="profile-dialog-footer">
            <button type="button" class="button-danger narrow" onClick={() => void remove().catch(report("deleting"))}>
              {t("delete")}
            </button>
            {/* Deleting cannot be undone: the focus starts on Cancel. */}
            <button type="button" class="button-outline narrow" autofocus onClick={onClose}>
              {t("cancel")}
            </button>
          </footer>
        </>
      )}
    </dialog>
  );
}

// The keys of a row's "..." menu: the arrows, Home and End move among the items that can be
// used (from the "..." button too), Enter or Space on "..." opens the menu on its first item,
// Escape closes the menu and gives the focus back to "...".
function onMenuKey(event: KeyboardEvent, dismiss: () => void, reopen: () => void) {
  const more = event.currentTarget as HTMLElement;
  const button = more.querySelector<HTMLElement>(".profile-more-button");
  const items = [...more.querySelectorAll<HTMLButtonElement>("[role=menuitem]:not(:disabled)")];
  const at = items.indexOf(document.activeElement as HTMLButtonElement);
  let next: HTMLElement | undefined;
  if (event.key === "Escape") {
    dismiss();
    next = button ?? undefined;
  } else if (event.key === "ArrowDown") next = items[at < 0 ? 0 : (at + 1) % items.length];
  else if (event.key === "ArrowUp") next = items[at < 0 ? items.length - 1 : (at - 1 + items.length) % items.length];
  else if (event.key === "Home") next = items[0];
  else if (event.key === "End") next = items[items.length - 1];
  else if ((event.key === "Enter" || event.key === " ") && document.activeElement === button) next = items[0];
  else return;
  event.preventDefault();
  event.stopPropagation();
  if (event.key !== "Escape") {
    reopen();
    // Shown at once: a hidden item cannot take the focus, and the state draws only later.
    more.classList.remove("dismissed");
  }
  next?.focus();
}

function ProfileRowView({
  row,
  position,
  switching,
  followsApps,
  onRename,
  onApps,
  onDelete,
}: {
  row: ProfileRow;
  position: number;
  switching: boolean;
  followsApps: boolean;
  onRename: () => void;
  onApps: () => void;
  onDelete: () => void;
}) {
  const fixed = position === 0;
  // Closed by Escape while the focus stays on "...": open again by the keyboard, or once the
  // focus leaves or the pointer comes back.
  const [dismissed, setDismissed] = useState(false);
  const [focused, setFocused] = useState(false);
  return (
    <li class={row.active ? "profile-row active" : "profile-row"} aria-current={row.active ? "true" : undefined}>
      <button
        type="button"
        class="profile-name"
        title={row.displayName}
        aria-disabled={switching}
        onClick={() => !switching && rpc().call("profile.switchProfile", { position }).catch(report("switching"))}
      >
        <span class="profile-name-text">{row.displayName}</span>
        {followsApps && <span class="profile-apps-mark" role="img" aria-label={t("appsMarked")} title={t("appsMarked")} />}
        {switching && <span class="profile-loading">loading...</span>}
      </button>
      {/* The pointer opens the menu by hovering and never leaves the focus in it (the menu
          would stay open over the rows below); the keyboard's focus opens it and moves in it. */}
      <div
        class={dismissed ? "profile-more dismissed" : "profile-more"}
        onMouseDown={(event) => event.preventDefault()}
        onMouseEnter={() => setDismissed(false)}
        onFocusIn={() => setFocused(true)}
        onFocusOut={(event) => {
          const next = event.relatedTarget as Node | null;
          if (next && (event.currentTarget as HTMLElement).contains(next)) return;
          setFocused(false);
          setDismissed(false);
        }}
        onKeyDown={(event) =>
          onMenuKey(
            event,
            () => setDismissed(true),
            () => setDismissed(false),
          )
        }
      >
        <button
          type="button"
          class="profile-more-button"
          aria-haspopup="menu"
          aria-expanded={focused && !dismissed}
          aria-label={`${row.displayName} …`}
        >
          <MoreIcon />
        </button>
        <div class="profile-menu" role="menu">
          <button type="button" role="menuitem" disabled={fixed} onClick={onRename}>
            {t("rename")}
          </button>
          <button type="button" role="menuitem" onClick={() => void exportProfile(position).catch(report("exporting"))}>
            {t("export")}
          </button>
          <button type="button" role="menuitem" onClick={onApps}>
            {t("appsMenu")}
          </button>
          <button type="button" role="menuitem" disabled={fixed} onClick={onDelete}>
            {t("delete")}
          </button>
        </div>
      </div>
    </li>
  );
}

export function ProfilePanel() {
  const state = useViewState("profile");
  const [creating, setCreating] = useState(false);
  const [renaming, setRenaming] = useState<number | null>(null);
  const [deleting, setDeleting] = useState<number | null>(null);
  const [naming, setNaming] = useState<number | null>(null);
  const apps = useViewState("apps");
  const chooser = useRef<HTMLInputElement>(null);
  const full = state?.full ?? false;
  // Why Create and Import are disabled, when they are.
  const fullReason = full ? t("maxLimit") : undefined;
  const rows = state?.profiles ?? [];

  const askDelete = async (position: number) => {
    const answer = await rpc().call("profile.requestDelete", { position });
    if (answer.confirm) setDeleting(position);
  };

  return (
    <div class="profile-panel">
      <div class="profile-buttons">
        {/* At six profiles both buttons say why they are disabled: a tooltip and a description. */}
        {full && (
          <span id="profile-full-reason" class="visually-hidden">
            {fullReason}
          </span>
        )}
        <button
          type="button"
          class="button-primary profile-create"
          disabled={full}
          title={fullReason}
          aria-describedby={full ? "profile-full-reason" : undefined}
          onClick={() => setCreating(true)}
        >
          <PlusIcon />
          {t("createConfig")}
        </button>
        <label class={full ? "button-outline profile-import disabled" : "button-outline profile-import"} title={fullReason}>
          <ImportIcon />
          {t("import")}
          <input
            ref={chooser}
            type="file"
            accept=".json"
            disabled={full}
            aria-label={t("import")}
            aria-describedby={full ? "profile-full-reason" : undefined}
            // The engine's own tooltip ("no file selected") would show over the button.
            title={fullReason ?? t("import")}
            onChange={(event) => {
              const input = event.target as HTMLInputElement;
              const file = input.files?.[0];
              // Cleared at once, so the same file can be chosen again.
              input.value = "";
              if (file) void importFile(file).catch(report("importing"));
            }}
          />
        </label>
      </div>
      <ul class="profile-list" aria-busy={state?.switching ?? false}>
        {rows.map((row, position) => (
          <ProfileRowView
            key={position}
            row={row}
            position={position}
            switching={state?.switching ?? false}
            followsApps={(apps?.rules[position]?.length ?? 0) > 0}
            onRename={() => setRenaming(position)}
            onApps={() => setNaming(position)}
            onDelete={() => void askDelete(position).catch(report("deleting"))}
          />
        ))}
      </ul>
      <CreateDialog open={creating} onClose={() => setCreating(false)} />
      <RenameDialog position={renaming} current={renaming !== null ? (rows[renaming]?.name ?? "") : ""} onClose={() => setRenaming(null)} />
      <AppsDialog position={naming} name={naming !== null ? (rows[naming]?.displayName ?? "") : ""} onClose={() => setNaming(null)} />
      <DeleteDialog position={deleting} name={deleting !== null ? (rows[deleting]?.name ?? "") : ""} onClose={() => setDeleting(null)} />
    </div>
  );
}

// The macro's name in the dialogs' header, renamed in place: the pencil opens a field, Enter or
// the tick keeps the text (the core names an empty one "未命名"), the cross or Escape keeps
// the old name. A name another macro has is flagged under the field, and still allowed.
// Shared with the core, which applies the same limits.
import limits from "../../../resources/view_limits.json";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { report } from "./macro-event-boxes";
import { CrossIcon, PencilIcon, TickIcon } from "./macro-icons";

export const MAX_NAME = limits.macroNameLength;

// Names count characters as the core does (code points), not UTF-16 units.
export function nameLength(text: string): number {
  return [...text].length;
}

export function limitName(text: string): string {
  return [...text].slice(0, MAX_NAME).join("");
}

export function checkName(name: string): void {
  rpc().call("macroLibrary.checkName", { name }).catch(report("checking the name"));
}

export function NameTaken({ taken }: { taken: boolean }) {
  return (
    <p class="macro-name-taken" role="status">
      {taken ? t("macroNameTaken") : ""}
    </p>
  );
}

export function MacroNameField({ name, editable, taken }: { name: string; editable: boolean; taken: boolean }) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(name);
  const field = useRef<HTMLInputElement>(null);
  const pencil = useRef<HTMLButtonElement>(null);
  // With the render that opens the field, so that keys typed right after the click reach it.
  useLayoutEffect(() => {
    if (!editing) return;
    field.current?.focus();
    field.current?.select();
  }, [editing]);
  useEffect(() => {
    if (!editable) setEditing(false);
  }, [editable]);

  const start = () => {
    setText(name);
    setEditing(true);
  };
  const finish = (keep: boolean) => {
    setEditing(false);
    if (keep) rpc().call("macroLibrary.rename", { name: text }).catch(report("renaming"));
    else checkName(name);
    requestAnimationFrame(() => pencil.current?.focus());
  };

  if (!editing) {
    return (
      <div class="macro-name-field">
        <span class="macro-name-text">{name}</span>
        <span class="macro-name-count">
          {nameLength(name)}/{MAX_NAME}
        </span>
        {editable && (
          <button ref={pencil} type="button" class="macro-icon-button" aria-label={t("rename")} onClick={start}>
            <PencilIcon />
          </button>
        )}
        <NameTaken taken={taken} />
      </div>
    );
  }
  return (
    <form
      class="macro-name-field editing"
      onSubmit={(event) => {
        event.preventDefault();
        finish(true);
      }}
    >
      <input
        ref={field}
        type="text"
        class="macro-name-input"
        value={text}
        placeholder="为宏命名"
        aria-label={t("macroName")}
        aria-invalid={taken}
        onInput={(event) => {
          const value = limitName((event.target as HTMLInputElement).value);
          (event.target as HTMLInputElement).value = value;
          setText(value);
          checkName(value);
        }}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            finish(false);
          }
        }}
      />
      <span class="macro-name-count editing">
        {nameLength(text)}/{MAX_NAME}
      </span>
      <button type="button" class="macro-icon-button" aria-label={t("cancel")} onClick={() => finish(false)}>
        <CrossIcon />
      </button>
      <button type="submit" class="macro-icon-button" aria-label={t("ok")}>
        <TickIcon />
      </button>
      <NameTaken taken={taken} />
    </form>
  );
}

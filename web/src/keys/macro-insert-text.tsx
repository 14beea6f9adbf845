// "Insert text": a typed string becomes the key events that type it under the user's layout
// (Shift or AltGr held where the layout needs them, a dead key before an accented letter), the
// standard delay between them, after the last event. A character the layout cannot type is
// named and nothing is inserted.
import { useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { report } from "./macro-event-boxes";
import "./macro-insert-text.css";

export function InsertTextRow({ after, disabled }: { after: string; disabled: boolean }) {
  const [text, setText] = useState("");
  const [refused, setRefused] = useState<string | null>(null);
  const insert = () => {
    if (!text || disabled) return;
    rpc()
      .call("macroEditor.insertText", { id: after, text })
      .then((result) => {
        if ("untypeable" in result) {
          setRefused(result.untypeable);
        } else {
          setRefused(null);
          setText("");
        }
      }, report("inserting the text"));
  };
  return (
    <div class="macro-insert-text">
      <input
        type="text"
        class="macro-insert-text-field"
        value={text}
        maxLength={200}
        disabled={disabled}
        placeholder={t("macroInsertTextPlaceholder")}
        aria-label={t("macroInsertTextPlaceholder")}
        aria-describedby={refused !== null ? "macro-insert-text-refused" : undefined}
        aria-invalid={refused !== null}
        onInput={(event) => {
          setText((event.target as HTMLInputElement).value);
          setRefused(null);
        }}
        onKeyDown={(event) => {
          // The field's keys are text, not the editor's or the dialog's.
          event.stopPropagation();
          if (event.key === "Enter") {
            event.preventDefault();
            insert();
          }
        }}
      />
      <button type="button" class="macro-insert-text-button" disabled={disabled || !text} onClick={insert}>
        {t("macroInsertText")}
      </button>
      {refused !== null && (
        <p id="macro-insert-text-refused" class="macro-insert-text-refused" role="alert">
          {t("macroInsertTextUntypeable", { character: refused })}
        </p>
      )}
    </div>
  );
}

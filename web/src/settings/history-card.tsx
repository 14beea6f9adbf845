// The Others tab's History: what was kept before each destructive change (when, what
// happened) and the restore of one entry behind a confirmation.
import { useState } from "preact/hooks";
import type { HistoryRow } from "../lib/view-states";
import { t } from "../lib/i18n";
import { useModalDialog } from "../lib/modal-dialog";
import { rpc } from "../lib/rpc-client";
import { useViewState } from "../lib/view-state";
import "./history.css";

export function HistoryCard() {
  const history = useViewState("history");
  const entries = history?.entries ?? [];
  const [chosen, setChosen] = useState<HistoryRow | null>(null);
  const [restoring, setRestoring] = useState(false);
  const close = () => {
    if (!restoring) setChosen(null);
  };
  const dialogRef = useModalDialog(chosen !== null, close);

  const restore = async (row: HistoryRow) => {
    setRestoring(true);
    try {
      // Answers after the whole restore, once the core has shown its notice.
      await rpc().call("history.restore", { number: row.number });
      setChosen(null);
    } catch (error) {
      // The dialog stays open: the user may try again or cancel.
      console.error("history: the restore failed", error);
    } finally {
      setRestoring(false);
    }
  };

  return (
    <div class="setting-card history-card">
      <div class="setting-card-text">
        <h3 id="history-title">{t("historyTitle")}</h3>
        <p>{t("historyTip")}</p>
      </div>
      {entries.length === 0 ? (
        <p class="history-empty">{t("historyEmpty")}</p>
      ) : (
        <ul class="history-list" aria-labelledby="history-title" aria-busy={history?.restoring ?? false}>
          {entries.map((row) => (
            <li key={`${row.number}-${row.when}`} class="history-row">
              <time class="history-when">{row.when}</time>
              <span class="history-text">{row.text}</span>
              <button
                type="button"
                class="button-outline history-restore"
                aria-label={`${t("historyRestore")}: ${row.when}, ${row.text}`}
                disabled={history?.restoring ?? false}
                onClick={() => setChosen(row)}
              >
                {t("historyRestore")}
              </button>
            </li>
          ))}
        </ul>
      )}
      <dialog
        ref={dialogRef}
        class="confirm-dialog history-dialog"
        role="alertdialog"
        aria-labelledby="history-dialog-title"
        aria-describedby="history-dialog-text"
      >
        {chosen && (
          <>
            <h2 id="history-dialog-title">{t("historyRestoreTitle")}</h2>
            <p id="history-dialog-text">{t("historyRestoreConfirm", { when: chosen.when, what: chosen.text })}</p>
            <div class="dialog-buttons">
              <button type="button" class="button-outline" onClick={close} disabled={restoring}>
                {t("cancel")}
              </button>
              <button type="button" class="button-danger" autofocus onClick={() => void restore(chosen)} disabled={restoring} aria-busy={restoring}>
                {t("historyRestore")}
              </button>
            </div>
          </>
        )}
      </dialog>
    </div>
  );
}

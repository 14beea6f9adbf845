// The one head of the program's dialogs: the title at the left (centred where the dialog's own
// layout centres it) and the close cross at the right, which does what Cancel and Escape do.
// Their buttons follow in `.dialog-buttons`: the action first, Cancel last.
import { t } from "./i18n";

function CloseCross() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="1.6">
      <path d="M3 3l10 10M13 3L3 13" />
    </svg>
  );
}

export function DialogHeader({ id, title, onClose, centred = false }: { id: string; title: string; onClose: () => void; centred?: boolean }) {
  return (
    <header class={centred ? "dialog-header centred" : "dialog-header"}>
      <h2 id={id}>{title}</h2>
      <button type="button" class="dialog-close" aria-label={t("noticeClose")} onClick={onClose}>
        <CloseCross />
      </button>
    </header>
  );
}

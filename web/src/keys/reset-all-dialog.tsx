// "Reset to default" and its confirmation. The focus starts on "Cancel": the reset cannot be
// undone. Cancel, the cross and Escape change nothing.
import { useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { useModalDialog } from "../lib/modal-dialog";
import { assetBasePath } from "../platform/page-address";

function CloseCross() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="1.6">
      <path d="M3 3l10 10M13 3L3 13" />
    </svg>
  );
}

export function ResetAllButton({ disabled, onReset }: { disabled: boolean; onReset: () => void }) {
  const [open, setOpen] = useState(false);
  const close = () => setOpen(false);
  const dialogRef = useModalDialog(open, close);
  return (
    <>
      <button type="button" class="reset-all-button" disabled={disabled} onClick={() => setOpen(true)}>
        {t("restAllDefault")}
      </button>
      <dialog ref={dialogRef} class="keys-reset-dialog" role="alertdialog" aria-labelledby="keys-reset-title" aria-describedby="keys-reset-text">
        {open && (
          <>
            <header class="keys-dialog-header">
              <h2 id="keys-reset-title">{t("tips")}</h2>
              <button type="button" class="keys-dialog-close" aria-label={t("cancel")} onClick={close}>
                <CloseCross />
              </button>
            </header>
            <div class="keys-dialog-body">
              <img src={`${assetBasePath()}/svgs/icon_error.svg`} alt="" width={40} height={40} />
              <p id="keys-reset-text">{t("restAllDefaultComfirm")}</p>
            </div>
            <footer class="keys-dialog-footer">
              <button
                type="button"
                class="keys-dialog-reset"
                onClick={() => {
                  close();
                  onReset();
                }}
              >
                {t("reset")}
              </button>
              <button type="button" class="keys-dialog-cancel" autofocus onClick={close}>
                {t("cancel")}
              </button>
            </footer>
          </>
        )}
      </dialog>
    </>
  );
}

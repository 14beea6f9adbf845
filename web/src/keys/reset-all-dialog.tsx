// "Reset to default" and its confirmation. The focus starts on "Cancel": the reset cannot be
// undone. Cancel, the cross and Escape change nothing.
import { useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { DialogHeader } from "../lib/dialog-header";
import { useModalDialog } from "../lib/modal-dialog";
import { assetBasePath } from "../platform/page-address";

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
            <DialogHeader id="keys-reset-title" title={t("tips")} onClose={close} />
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

// The platform's device chooser, shown when a click on the page asked for access: the
// matching devices not yet granted, one to pick, Connect or Cancel. Escape refuses.
import { useEffect, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { DialogHeader } from "../lib/dialog-header";
import { useModalDialog } from "../lib/modal-dialog";
import { rpc } from "../lib/rpc-client";
import type { ChooserDevice } from "../lib/rpc-types";
import { formatUsbId } from "../lib/usb-id";

export function DeviceChooser() {
  const [request, setRequest] = useState<{ requestId: number; devices: ChooserDevice[] } | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const devices = request?.devices ?? null;

  useEffect(
    () =>
      rpc().on("chooser.open", (next) => {
        setRequest(next);
        setChosen(next.devices[0]?.key ?? null);
      }),
    [],
  );

  const finish = (answer: Promise<unknown>) => {
    setRequest(null);
    answer.catch((error: unknown) => console.error("chooser: the answer was not taken", error));
  };
  const cancel = () => {
    if (request) finish(rpc().call("chooser.cancel", { requestId: request.requestId }));
  };
  const connect = () => {
    if (request && chosen !== null) finish(rpc().call("chooser.choose", { requestId: request.requestId, keys: [chosen] }));
  };
  const dialogRef = useModalDialog(devices !== null, cancel);

  return (
    <dialog ref={dialogRef} class="chooser-dialog" aria-labelledby="chooser-title">
      {devices && (
        <form
          method="dialog"
          onSubmit={(event) => {
            event.preventDefault();
            connect();
          }}
        >
          <DialogHeader id="chooser-title" title={t("addDevice")} onClose={cancel} />
          {devices.length === 0 ? (
            <>
              <p class="chooser-empty">{t("findDevice", { count: 0 })}</p>
              <p class="empty-hint chooser-empty-hint" id="chooser-nothing-new">
                {t("chooserNothingNew")}
              </p>
            </>
          ) : (
            <fieldset class="chooser-list">
              <legend class="visually-hidden">{t("addDevice")}</legend>
              {devices.map((device, index) => (
                <label class="chooser-item">
                  <input
                    type="radio"
                    name="device"
                    value={device.key}
                    checked={device.key === chosen}
                    autofocus={index === 0}
                    onChange={() => setChosen(device.key)}
                  />
                  <span class="chooser-name">{device.productName || "未知设备"}</span>
                  <span class="chooser-ids">
                    {formatUsbId(device.vendorId)}:{formatUsbId(device.productId)}
                  </span>
                </label>
              ))}
            </fieldset>
          )}
          <div class="dialog-buttons">
            <button
              type="submit"
              class="button-primary"
              disabled={chosen === null}
              aria-describedby={devices.length === 0 ? "chooser-nothing-new" : undefined}
            >
              {t("chooserConnect")}
            </button>
            {/* With nothing to connect, the focus waits on the one thing to do. */}
            <button type="button" class="button-outline" autofocus={devices.length === 0} onClick={cancel}>
              {t("cancel")}
            </button>
          </div>
        </form>
      )}
    </dialog>
  );
}

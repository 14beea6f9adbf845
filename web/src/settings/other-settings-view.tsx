// The "others" tab: the mouse's picture, the low-battery notifications switch, the key labels,
// the factory reset behind a confirmation and the history of destructive changes.
import { useState } from "preact/hooks";
import { useCtx } from "../lib/device-context";
import { t } from "../lib/i18n";
import { DialogHeader } from "../lib/dialog-header";
import { useModalDialog } from "../lib/modal-dialog";
import { rpc } from "../lib/rpc-client";
import { useViewState } from "../lib/view-state";
import { useEntrance } from "../frame/entrance";
import { isTabShown } from "../frame/tabs";
import { assetBasePath } from "../platform/page-address";
import { KeyLabelsCard } from "./key-labels-card";
import "../frame/battery.css";
import { FollowCard } from "./follow-card";
import { HistoryCard } from "./history-card";
import { ShareCard } from "./share-card";

export function OtherSettingsView() {
  const ctx = useCtx();
  const shown = isTabShown(ctx?.currentTab, "mousesetting");
  const row = useEntrance("content", { trigger: shown });
  const panel = useEntrance("content", { trigger: shown });
  const settings = useViewState("settings");
  const [confirming, setConfirming] = useState(false);
  const [resetting, setResetting] = useState(false);
  const close = () => {
    if (!resetting) setConfirming(false);
  };
  const dialogRef = useModalDialog(confirming, close);

  const restore = async () => {
    setResetting(true);
    try {
      // Answers after the whole reset, once the core has shown its notice.
      await rpc().call("settings.restoreFactorySettings", {});
      setConfirming(false);
    } catch (error) {
      // The dialog stays open: the user may try again or cancel.
      console.error("settings: the factory reset failed", error);
    } finally {
      setResetting(false);
    }
  };

  return (
    <div class="other-settings">
      <div ref={row.elementRef} class="other-settings-row">
        <img class="other-settings-mouse" src={`${assetBasePath()}/products/mouse_n6.svg`} alt="Mouse" width={245} height={450} loading="eager" />
        <div ref={panel.elementRef} class="other-settings-panel">
          <div class="setting-card">
            <div class="setting-card-text">
              <h3 id="battery-notices-title">{t("batteryNoticeSetting")}</h3>
              <p id="battery-notices-tip">{t("batteryNoticeTip")}</p>
            </div>
            <input
              type="checkbox"
              role="switch"
              class="notice-switch"
              aria-labelledby="battery-notices-title"
              aria-describedby="battery-notices-tip"
              checked={settings?.batteryNotices ?? true}
              disabled={!settings}
              onChange={(event) => {
                const on = (event.target as HTMLInputElement).checked;
                rpc()
                  .call("settings.setBatteryNotices", { on })
                  .catch((error: unknown) => console.error("settings: the notification choice could not be stored", error));
              }}
            />
          </div>
          <FollowCard />
          <KeyLabelsCard settings={settings} />
          <div class="setting-card">
            <div class="setting-card-text">
              <h3 id="restore-title">{t("restoreFactorySetting")}</h3>
              <p>{t("restoreFactoryTip")}</p>
            </div>
            <button type="button" class="factory-button" aria-describedby="restore-title" onClick={() => setConfirming(true)}>
              {t("factoryRecovery")}
            </button>
          </div>
          <ShareCard />
          <HistoryCard />
        </div>
      </div>
      <dialog ref={dialogRef} class="confirm-dialog" role="alertdialog" aria-labelledby="reset-dialog-title" aria-describedby="reset-dialog-text">
        {confirming && (
          <>
            <DialogHeader id="reset-dialog-title" title={t("restoreFactorySetting")} onClose={close} centred />
            <p id="reset-dialog-text">{t("resetConfirm")}</p>
            <div class="dialog-buttons">
              <button type="button" class="button-outline" onClick={close} disabled={resetting}>
                {t("cancel")}
              </button>
              <button type="button" class="button-danger" autofocus onClick={() => void restore()} disabled={resetting} aria-busy={resetting}>
                {t("restore")}
              </button>
            </div>
          </>
        )}
      </dialog>
    </div>
  );
}

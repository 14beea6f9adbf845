// The Others tab's sharing of profiles and macros between the cable's and the receiver's
// product names: whether it is on, with whom, and its stop.
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { useViewState } from "../lib/view-state";

export function ShareCard() {
  const share = useViewState("share");
  const partner = share?.sharedWith;
  if (!partner) return null;
  return (
    <div class="setting-card share-card">
      <div class="setting-card-text">
        <h3 id="share-title">{t("shareTitle")}</h3>
        <p>{t("shareWith", { name: partner })}</p>
      </div>
      <button
        type="button"
        class="button-outline share-stop"
        aria-describedby="share-title"
        onClick={() =>
          void rpc()
            .call("share.stop", {})
            .catch((error: unknown) => console.error("share: it could not be stopped", error))
        }
      >
        {t("shareStop")}
      </button>
    </div>
  );
}

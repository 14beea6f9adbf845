// The device page's offer, made once, to use the profiles and macros of the model's other
// product name (the cable's or the receiver's) here too.
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { useViewState } from "../lib/view-state";
import "./overwrite-notice.css";

export function ShareOffer() {
  const share = useViewState("share");
  const offer = share?.offer;
  if (!offer) return null;
  const answer = (method: "share.accept" | "share.decline") =>
    rpc()
      .call(method, {})
      .catch((error: unknown) => console.error("share: the answer could not be given", error));
  return (
    <section class="overwrite-notice share-offer" role="alert" aria-labelledby="share-offer-title">
      <h2 id="share-offer-title">{t("shareOffer", { name: offer })}</h2>
      <p>{t("shareOfferTip")}</p>
      <div class="dialog-buttons">
        <button type="button" class="button-outline" onClick={() => void answer("share.decline")}>
          {t("shareDecline")}
        </button>
        <button type="button" class="factory-button overwrite-apply" onClick={() => void answer("share.accept")}>
          {t("shareAccept")}
        </button>
      </div>
    </section>
  );
}

// The device page's word after a connection that found the mouse holding other bindings or
// settings than the profile: which profile, what differs, that the mouse's were kept, and
// the stored version as the other choice.
import { useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import { useViewState } from "../lib/view-state";
import "./overwrite-notice.css";

export function OverwriteNotice() {
  const overwrite = useViewState("overwrite");
  const [busy, setBusy] = useState(false);
  const notice = overwrite?.notice;
  if (!notice) return null;

  const act = async (method: "overwrite.applyStored" | "overwrite.dismiss") => {
    setBusy(true);
    try {
      await rpc().call(method, {});
    } catch (error) {
      console.error("overwrite: the choice could not be made", error);
    } finally {
      setBusy(false);
    }
  };
  const applying = busy || (overwrite?.applying ?? false);

  return (
    <section class="overwrite-notice" role="alert" aria-labelledby="overwrite-title" aria-busy={applying}>
      <h2 id="overwrite-title">{notice.title}</h2>
      <ul>
        {notice.items.map((item) => (
          <li key={item}>{item}</li>
        ))}
      </ul>
      <p>{notice.kept}</p>
      <div class="dialog-buttons">
        <button type="button" class="button-outline" disabled={applying} onClick={() => void act("overwrite.dismiss")}>
          {t("mouseDifferedKeep")}
        </button>
        <button type="button" class="factory-button overwrite-apply" disabled={applying} onClick={() => void act("overwrite.applyStored")}>
          {t("mouseDifferedApply")}
        </button>
      </div>
    </section>
  );
}

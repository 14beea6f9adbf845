// Tells the user when the page has lost its core: nothing it shows is current any more.
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";

export function ConnectionNotice() {
  if (rpc().connection.value !== "closed") return null;
  return (
    <p class="connection-lost" role="alert">
      {t("connectionLost")}
    </p>
  );
}

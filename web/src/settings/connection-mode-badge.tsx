// Cable or receiver, at the right end of the tab bar. Every mode but the cable's reads as the
// receiver, including the starting value before the mode is read.
import { useCtx } from "../lib/device-context";
import { t } from "../lib/i18n";
import { assetBasePath } from "../platform/page-address";

export const WIRED_MODE = "有线连接";

export function ConnectionModeBadge() {
  const ctx = useCtx();
  const wired = ctx?.connectMode === WIRED_MODE;
  const base = assetBasePath();
  return (
    <div class="connection-badge" data-mode={wired ? "wired" : "dongle"}>
      <img src={`${base}/svgs/${wired ? "mode_usb" : "mode_dongle"}.svg`} alt="USB connection mode" width={24} height={24} />
      <span>{t(wired ? "wiredConnect" : "2.4GConnect")}</span>
    </div>
  );
}

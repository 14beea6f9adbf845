// A mouse's battery as the core describes it: the picture for the level (the charging one
// while it charges) and the percentage. Nothing while the level is unknown.
import { t } from "../lib/i18n";
import type { BatteryShown } from "../lib/rpc-types";
import { assetBasePath } from "../platform/page-address";
import "./battery.css";

export function BatteryBadge({ battery }: { battery: BatteryShown | null | undefined }) {
  if (!battery) return null;
  const label = battery.charging ? `${t("batteryLevel", { level: battery.level })}, ${t("charging")}` : t("batteryLevel", { level: battery.level });
  return (
    <div class="battery-badge" role="img" aria-label={label} title={label} data-level={battery.level} data-charging={String(battery.charging)}>
      {/* A background, not an <img>: a card's one picture is the product's. */}
      <span class="battery-picture" aria-hidden="true" style={{ backgroundImage: `url("${assetBasePath()}/svgs/${battery.picture}.svg")` }} />
      <span aria-hidden="true">{t("batteryPercent", { level: battery.level })}</span>
    </div>
  );
}

// The "others" tab's line on profiles that follow the application in front: how this desktop
// tells which window is in front, or that it does not.
import { t } from "../lib/i18n";
import { useViewState } from "../lib/view-state";

const WAY_TEXTS: Record<string, string> = {
  x11: "followX11",
  wlroots: "followWlroots",
  kde: "followKde",
  "gnome-wayland": "followGnomeWayland",
};

export function FollowCard() {
  const apps = useViewState("apps");
  const way = apps?.way ?? "none";
  return (
    <div class="setting-card follow-card" data-way={way}>
      <div class="setting-card-text">
        <h3>{t("followTitle")}</h3>
        <p>{t(WAY_TEXTS[way] ?? "followNone")}</p>
      </div>
    </div>
  );
}

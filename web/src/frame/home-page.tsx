// The home screen: the granted mice as cards over the particle field, the add-device button
// with its chooser, and the language switch. The core owns the list and the busy flag.
import { useEffect } from "preact/hooks";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import type { DeviceEntry, HomeDevice } from "../lib/rpc-types";
import { useViewState } from "../lib/view-state";
import { assetBasePath, detailPageHref } from "../platform/page-address";
import { AccessDeniedNotice } from "./access-denied";
import { BatteryBadge } from "./battery-badge";
import { DeviceChooser } from "./device-chooser";
import { LanguageMenu } from "./language-menu";
import { ParticleBackground } from "./particle-background";

function openDevicePage(device: DeviceEntry): void {
  if (!device.productName) return;
  location.assign(detailPageHref(device.productName));
}

// A mouse this user may not open has no page to show: nothing of it could be read. Its card
// leads to the explanation instead.
function showAccessDenied(device: HomeDevice): void {
  const notice = document.getElementById(accessDeniedId(device));
  notice?.scrollIntoView({ block: "nearest" });
  notice?.focus();
}

function accessDeniedId(device: HomeDevice): string {
  return `access-denied-${device.address.replace(/[^A-Za-z0-9_-]/g, "_")}`;
}

export function DeviceCard({ device }: { device: HomeDevice }) {
  const name = device.productName || "未知设备";
  const denied = device.accessDenied !== null;
  return (
    <button
      type="button"
      class={denied ? "device-card denied" : "device-card"}
      title={name}
      onClick={() => (denied ? showAccessDenied(device) : openDevicePage(device))}
      aria-disabled={!device.productName}
      aria-describedby={denied ? accessDeniedId(device) : undefined}
    >
      <span class="device-card-name">{name}</span>
      <img src={`${assetBasePath()}/products/mouse_n6.svg`} alt="设备图片" width={160} height={160} />
      {denied ? <span class="device-card-denied">{t("accessDeniedCard")}</span> : <BatteryBadge battery={device.battery} />}
    </button>
  );
}

function AddIcon() {
  return (
    <svg width="20" height="20" viewBox="0 0 20 20" fill="none" stroke="currentColor" stroke-width="1.6" stroke-linecap="round" aria-hidden="true">
      <rect x="2.5" y="2.5" width="15" height="15" rx="3.5" />
      <path d="M10 6.5v7M6.5 10h7" />
    </svg>
  );
}

export function HomePage() {
  const home = useViewState("home");
  const busy = home?.busy ?? true;
  // The benchmark's first-paint breakdown: drawn with the texts, then the core's state. The
  // screen draws before the device list is there (busy meanwhile).
  useEffect(() => void performance.mark("kt-home-drawn"), []);
  const listed = home !== null;
  useEffect(() => {
    if (listed) performance.mark("kt-home-state");
  }, [listed]);
  const devices = home?.devices ?? [];
  const addDevice = () => {
    // Not disabled while busy: a disabled button would drop the focus, which the chooser
    // gives back to it when it closes.
    if (busy) return;
    rpc()
      .call("home.addDevice", {})
      .catch((error: unknown) => console.error("设备授权失败:", error));
  };

  return (
    <div class="home">
      <ParticleBackground saving={home?.powerSaving ?? false} />
      <header class="home-header">
        <img class="logo" src={`${assetBasePath()}/logo.png`} alt="logo" />
        <LanguageMenu />
      </header>
      <main class="home-main">
        <button type="button" class="add-device" onClick={addDevice} aria-disabled={busy} aria-busy={busy}>
          {busy ? <span class="spinner" aria-hidden="true" /> : <AddIcon />}
          <span>{busy ? t("operationing") : t("addDevice")}</span>
        </button>
        <p class="home-status" role="status">
          {busy ? t("loading") : t("findDevice", { count: devices.length })}
        </p>
        {!busy && devices.length === 0 && <p class="empty-hint home-empty-hint">{t("homeNoDevice")}</p>}
        {devices.map((device) =>
          device.accessDenied === null ? null : (
            <AccessDeniedNotice
              key={`denied-${device.address}`}
              id={accessDeniedId(device)}
              name={device.productName || "未知设备"}
              denied={device.accessDenied}
            />
          ),
        )}
        <div class="device-cards">
          {devices.map((device, index) => (
            <DeviceCard key={device.address || String(index)} device={device} />
          ))}
        </div>
        <p class="home-tip">{t("13_tip")}</p>
      </main>
      <DeviceChooser />
    </div>
  );
}

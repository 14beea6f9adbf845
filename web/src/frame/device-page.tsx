// The device page: opens the page's DeviceContext for the product in the address, then
// draws the frame once a device is connected; the core connects and watches the devices.
import { useEffect, useState } from "preact/hooks";
import { followKeyboardMap } from "../keys/keyboard-map";
import { deviceContext, followDeviceContext, useCtx } from "../lib/device-context";
import { setOpenDialogsListener } from "../lib/modal-dialog";
import { rememberDeviceLeft } from "../lib/notices";
import { rpc } from "../lib/rpc-client";
import { seedViewState, useViewState } from "../lib/view-state";
import { t } from "../lib/i18n";
import { assetBasePath, queryParam } from "../platform/page-address";
import { ConnectionModeBadge } from "../settings/connection-mode-badge";
import type { AccessDenied } from "../lib/view-states";
import { OverwriteNotice } from "../settings/overwrite-notice";
import { ShareOffer } from "../settings/share-offer";
import { BatteryBadge } from "./battery-badge";
import { AccessDeniedNotice } from "./access-denied";
import { entranceAnimator, useEntrance } from "./entrance";
import { SidePanelSlot } from "./side-panel-slot";
import { tabViews } from "./tab-views";
import { shownTab, TABS, type TabKey } from "./tabs";
import { DpiIcon, KeyIcon, OtherSettingsIcon, PerformanceIcon } from "./tab-icons";

const tabIcons: Record<TabKey, () => preact.JSX.Element> = {
  mousekey: KeyIcon,
  mousedpi: DpiIcon,
  mouseconfig: PerformanceIcon,
  mousesetting: OtherSettingsIcon,
};

let leaving = false;

// One step back in the window's history; a page opened without one (its address typed or
// given to the browser directly) goes to the home screen instead of staying put.
function stepBack(): void {
  if (history.length > 1) history.back();
  else location.assign("/");
}

// The history step starts at once; the exits play while the home page loads in its place.
export async function goBack(): Promise<void> {
  if (leaving) return;
  leaving = true;
  try {
    const live = entranceAnimator.getAvailableInstance().slice();
    stepBack();
    await Promise.all(
      live.map((entry) => {
        console.log("退场动画", entry);
        return entranceAnimator.leave(entry).catch((error: unknown) => console.error("退场动画失败:", error));
      }),
    );
  } catch (error) {
    console.error("退场动画失败:", error);
    stepBack();
  } finally {
    leaving = false;
  }
}

function DevicePageHeader() {
  const { elementRef } = useEntrance("header");
  const base = assetBasePath();
  return (
    <header ref={elementRef} class="device-header">
      <button type="button" class="back-group" onClick={() => void goBack()}>
        <img src={`${base}/svgs/arrow-left.svg`} alt="back" width={24} height={24} />
        <span class="back-title">{t("myEquipment")}</span>
      </button>
      <img class="logo" src={`${base}/logo.png`} alt="logo" />
    </header>
  );
}

function DeviceSidePanel() {
  const frame = useViewState("frame");
  const { elementRef } = useEntrance("sidebar");
  return (
    <aside ref={elementRef} class="side-panel" aria-label={t("myEquipment")}>
      <div class="device-name-row">
        <span class="online-dot" aria-hidden="true" />
        <span class="display-name">{frame?.displayName ?? "R4 A"}</span>
      </div>
      <hr class="side-divider" />
      <SidePanelSlot />
    </aside>
  );
}

function selectTab(tab: TabKey): void {
  const ctx = deviceContext.value;
  // Drawn at once; the core's copy follows and wins.
  if (ctx) deviceContext.value = { ...ctx, currentTab: tab };
  rpc()
    .call("ctx.setCurrentTab", { tab })
    .catch((error: unknown) => console.error("frame: the tab could not be chosen", error));
}

function TabBar({ current }: { current: TabKey }) {
  const { elementRef } = useEntrance("tab");
  const onKeyDown = (event: KeyboardEvent) => {
    const index = TABS.findIndex((tab) => tab.key === current);
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const next = TABS[(index + step + TABS.length) % TABS.length].key;
    selectTab(next);
    document.getElementById(`tab-${next}`)?.focus();
  };
  return (
    <div ref={elementRef} class="tab-bar" role="tablist" onKeyDown={onKeyDown}>
      {TABS.map(({ key, titleKey }) => {
        const Icon = tabIcons[key];
        const selected = key === current;
        return (
          <button
            type="button"
            role="tab"
            id={`tab-${key}`}
            class={selected ? "tab selected" : "tab"}
            aria-selected={selected}
            aria-controls={`panel-${key}`}
            tabIndex={selected ? 0 : -1}
            onClick={() => selectTab(key)}
          >
            <Icon />
            <span>{t(titleKey)}</span>
          </button>
        );
      })}
    </div>
  );
}

function DeviceStatus() {
  const frame = useViewState("frame");
  return (
    <div class="device-status">
      <BatteryBadge battery={frame?.battery} />
      <ConnectionModeBadge />
    </div>
  );
}

function DeviceTabs() {
  const ctx = useCtx();
  const current = shownTab(ctx?.currentTab);
  return (
    <section class="device-tabs">
      <div class="tab-row">
        <TabBar current={current} />
        <DeviceStatus />
      </div>
      {TABS.map(({ key }) => {
        const View = tabViews[key];
        return (
          <div class={`tab-panel panel-${key}`} id={`panel-${key}`} role="tabpanel" aria-labelledby={`tab-${key}`} hidden={key !== current}>
            <View />
          </div>
        );
      })}
    </section>
  );
}

function DevicePageFrame() {
  return (
    <div class="device-frame">
      <DevicePageHeader />
      <div class="device-body">
        <DeviceSidePanel />
        <DeviceTabs />
      </div>
      <OverwriteNotice />
      <ShareOffer />
    </div>
  );
}

export function DevicePage() {
  const [productName, setProductName] = useState<string | null>(null);
  const ctx = useCtx();

  useEffect(() => {
    const name = queryParam("productName") ?? "";
    setProductName(name);
    const client = rpc();
    const offLeave = client.on("frame.leave", ({ device }) => {
      rememberDeviceLeft(device);
      void goBack();
    });
    client.call("frame.open", { productName: name }).then(
      ({ ctx, frame }) => {
        seedViewState("frame", frame);
        followDeviceContext(ctx);
        // A profile switch that follows the window in front waits while a dialog is open.
        setOpenDialogsListener((open) => {
          client.call("apps.dialogOpen", { open }).catch((error: unknown) => console.error("frame: the open dialogs could not be told", error));
        });
      },
      (error: unknown) => console.error("frame: the device page could not open", error),
    );
    const offKeyboardMap = followKeyboardMap();
    return () => {
      offLeave();
      offKeyboardMap();
      setOpenDialogsListener(null);
    };
  }, []);

  if (productName === null) return <p class="page-loading">Loading...</p>;
  if (!ctx) return null;
  return <ConnectedFrame connected={ctx.deviceStatus} />;
}

// The page's mouse was found but this user may not open it: nothing of it was read, so no
// view of it is drawn (no connection, no values, nothing to change); the explanation and the
// way back are. The core connects once the rule is applied, and the frame follows.
function AccessDeniedFrame({ denied }: { denied: AccessDenied }) {
  const frame = useViewState("frame");
  return (
    <div class="device-frame denied-frame">
      <DevicePageHeader />
      <main class="denied-body">
        <AccessDeniedNotice name={frame?.productName || "未知设备"} denied={denied} />
      </main>
    </div>
  );
}

// The frame, once the page is open (its state is there): while the mouse is connected, and
// while a macro dialog open when it went is still being saved or left.
function ConnectedFrame({ connected }: { connected: boolean }) {
  const frame = useViewState("frame");
  // The dialog's own state too: the context's change may arrive before the frame's.
  const library = useViewState("macroLibrary");
  if (frame?.accessDenied) return <AccessDeniedFrame denied={frame.accessDenied} />;
  if (!connected && !frame?.waitingToLeave && !library?.dialog) return null;
  return <DevicePageFrame />;
}

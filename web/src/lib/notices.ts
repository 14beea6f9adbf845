// Pop-up notices the core sends (event "notice"), each shown for its duration or until closed.
import { signal } from "@preact/signals";
import { t } from "./i18n";
import { rpc } from "./rpc-client";
import type { Notice } from "./rpc-types";

export interface ShownNotice extends Notice {
  id: number;
}

export const notices = signal<ShownNotice[]>([]);
let nextId = 1;

export function closeNotice(id: number): void {
  notices.value = notices.value.filter((notice) => notice.id !== id);
}

export function showNotice(notice: Notice): void {
  const id = nextId++;
  notices.value = [...notices.value, { ...notice, id }];
  if (notice.duration > 0) setTimeout(() => closeNotice(id), notice.duration);
}

let started = false;

// The desktop window tells the page where a download (an exported profile) went, or that it
// could not be written; a browser shows its own downloads instead.
interface DownloadOutcome {
  saved?: string;
  failed?: string;
}

function showDownload(event: Event): void {
  const detail = (event as CustomEvent<DownloadOutcome>).detail;
  if (!detail || typeof detail !== "object") return;
  const common = { duration: 6000, position: "below-header", closable: true };
  if (typeof detail.saved === "string") {
    showNotice({ status: "success", title: t("exportSaved", { path: detail.saved }), description: "", ...common });
  } else if (typeof detail.failed === "string") {
    showNotice({ status: "error", title: t("exportFailed"), description: t("exportNotWritten", { path: detail.failed }), ...common });
  } else {
    return;
  }
  // Tells the desktop window that the notice shows.
  event.preventDefault();
}

// Which device the device page lost, kept for the home screen it goes back to (a page load
// apart, in the same tab).
const deviceLeftKey = "kt508wx-device-left";

export function rememberDeviceLeft(device: string): void {
  try {
    sessionStorage.setItem(deviceLeftKey, device);
  } catch {
    // Without storage the home screen just does not say it.
  }
}

// On the home screen, once the texts are there: says which device left, once.
export function showDeviceLeft(): void {
  let device: string | null = null;
  try {
    device = sessionStorage.getItem(deviceLeftKey);
    sessionStorage.removeItem(deviceLeftKey);
  } catch {
    return;
  }
  if (!device) return;
  showNotice({ status: "warning", title: t("deviceLeft", { device }), description: "", duration: 6000, position: "top", closable: true });
}

export function startNotices(): void {
  if (started) return;
  started = true;
  rpc().on("notice", showNotice);
  window.addEventListener("kt508wx-download", showDownload);
}

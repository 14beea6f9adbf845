import { effect } from "@preact/signals";
import { textsReady } from "../lib/i18n";
import { showDeviceLeft } from "../lib/notices";
import { mountPage } from "../platform/mount";
import { HomePage } from "./home-page";

mountPage(HomePage);

// The home screen says which device the device page before it lost, once its texts are there.
const stop = effect(() => {
  if (!textsReady.value) return;
  showDeviceLeft();
  queueMicrotask(() => stop());
});

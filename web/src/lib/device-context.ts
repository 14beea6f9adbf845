// The device page's copy of its DeviceContext: the snapshot `frame.open` answers with, then
// the fields of "ctx.changed" merged in.
import { signal } from "@preact/signals";
import { rpc } from "./rpc-client";
import type { DeviceContextState } from "./rpc-types";
import { mergeState } from "./view-state";

export const deviceContext = signal<DeviceContextState | null>(null);

let subscribed = false;

export function followDeviceContext(snapshot: DeviceContextState): void {
  deviceContext.value = snapshot;
  if (subscribed) return;
  subscribed = true;
  rpc().on("ctx.changed", (changes) => {
    deviceContext.value = mergeState(deviceContext.value, changes);
  });
}

// The fields of the page's DeviceContext; null until the page has opened it.
export function useCtx(): DeviceContextState | null {
  return deviceContext.value;
}

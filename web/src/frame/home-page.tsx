// The home screen (placeholder): the granted mice, each leading to its device page.
import { useEffect, useMemo } from "preact/hooks";
import { remoteValue } from "../lib/remote-value";
import { rpc } from "../lib/rpc-client";
import type { DeviceEntry } from "../lib/rpc-types";
import { formatUsbId } from "../lib/usb-id";
import { detailPageHref } from "../platform/page-address";
import { ConnectionNotice } from "./connection-notice";

function DeviceItem({ device }: { device: DeviceEntry }) {
  return (
    <li class="device">
      <a class="device-link" href={detailPageHref(device.productName)}>
        <span class="device-name">{device.productName}</span>
        <span class="device-ids">
          <span class="device-id" data-field="vendorId">
            Vendor ID <code>{formatUsbId(device.vendorId)}</code>
          </span>
          <span class="device-id" data-field="productId">
            Product ID <code>{formatUsbId(device.productId)}</code>
          </span>
        </span>
      </a>
    </li>
  );
}

export function HomePage() {
  const client = rpc();
  const devices = useMemo(() => remoteValue(() => client.call("registry.devices", {})), [client]);
  // Plugging or unplugging a granted mouse changes the list.
  useEffect(() => {
    const offConnect = client.on("hid.connect", devices.reload);
    const offDisconnect = client.on("hid.disconnect", devices.reload);
    return () => {
      offConnect();
      offDisconnect();
    };
  }, [client, devices]);

  const state = devices.state.value;
  return (
    <main class="page home">
      <header class="page-header">
        <h1>KT508WX</h1>
        <p class="subtitle">Connected devices</p>
      </header>
      <ConnectionNotice />
      {state.status === "pending" && (
        <p class="status" aria-busy="true">
          Looking for devices…
        </p>
      )}
      {state.status === "failed" && <p class="status error">The device list could not be read: {state.error.message}</p>}
      {state.status === "ready" &&
        (state.value.length === 0 ? (
          <p class="status empty">No device found. Connect the mouse or its receiver.</p>
        ) : (
          <ul class="device-list" aria-label="Devices">
            {state.value.map((device) => (
              <DeviceItem key={device.address} device={device} />
            ))}
          </ul>
        ))}
    </main>
  );
}

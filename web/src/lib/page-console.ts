// The core's diagnostics for this page land in the page's own console, where its labelled
// lines ("devices", "deviceList" ...) are read.
import { rpc } from "./rpc-client";

let started = false;

export function startPageConsole(): void {
  if (started) return;
  started = true;
  rpc().on("console", ({ level, text }) => (level === "error" ? console.error(text) : console.info(text)));
}

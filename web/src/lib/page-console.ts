// The core's diagnostics for this page land in the page's own console, where the spec'd
// labels ("devices", "deviceList" ...) are read.
import { rpc } from "./rpc-client";
import type { ConsoleLine } from "./awaited-core-surface";

const writers: Record<string, (...args: unknown[]) => void> = {
  log: console.log,
  info: console.info,
  warn: console.warn,
  error: console.error,
  debug: console.debug,
};

let started = false;

export function startPageConsole(): void {
  if (started) return;
  started = true;
  rpc().on("console", (line: ConsoleLine) => (writers[line.level] ?? console.log)(...line.args));
}

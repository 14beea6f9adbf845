// Runs a KWin script as KWin's scripting runtime would, for the fake KWin of the desktop tests:
// a `workspace` with its windows and their signals, and `callDBus`, whose calls go out as
// JSON lines on standard output for the fake to make on the bus. Standard input acts on the
// workspace: "open CLASS", "activate CLASS" (or "activate" for none), "close CLASS".
//
// usage: node kwin_script_runner.mjs SCRIPT
import { readFileSync } from "node:fs";
import readline from "node:readline";
import vm from "node:vm";

const handlers = { activated: [], added: [], removed: [] };
const signal = (name) => ({ connect: (handler) => handlers[name].push(handler) });
const windows = [];
let active = null;
const workspace = {
  windowActivated: signal("activated"),
  windowAdded: signal("added"),
  windowRemoved: signal("removed"),
  windowList: () => windows.slice(),
  get activeWindow() {
    return active;
  },
};
function callDBus(service, path, iface, method, ...args) {
  process.stdout.write(JSON.stringify({ service, path, iface, method, args }) + "\n");
}
vm.runInNewContext(readFileSync(process.argv[2], "utf8"), { workspace, callDBus });
console.error("kwin runner: script loaded");

for await (const line of readline.createInterface({ input: process.stdin })) {
  const [action, name] = line.trim().split(/\s+/);
  const found = windows.find((w) => w.resourceClass === name) ?? null;
  if (action === "open") {
    const window = { resourceClass: name, resourceName: name.toLowerCase(), desktopFileName: "" };
    windows.push(window);
    for (const handler of handlers.added) handler(window);
  } else if (action === "activate") {
    active = found;
    for (const handler of handlers.activated) handler(active);
  } else if (action === "close" && found) {
    windows.splice(windows.indexOf(found), 1);
    for (const handler of handlers.removed) handler(found);
  }
}

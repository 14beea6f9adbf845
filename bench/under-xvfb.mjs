// Runs the calling benchmark again under xvfb-run with its own session bus when no display is
// set (WebKitGTK needs one), and ends with its exit code; returns when a display is there.
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";

export function runUnderXvfb(moduleUrl, screen = "1920x1080x24") {
  if (process.env.DISPLAY || process.env.KT_BENCH_UNDER_XVFB) return;
  const result = spawnSync(
    "xvfb-run",
    ["-a", "-s", `-screen 0 ${screen}`, "dbus-run-session", "--", process.execPath, fileURLToPath(moduleUrl), ...process.argv.slice(2)],
    { stdio: "inherit", env: { ...process.env, KT_BENCH_UNDER_XVFB: "1" } },
  );
  process.exit(result.status ?? 1);
}

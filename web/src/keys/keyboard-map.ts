// Where the engine knows the keyboard's layout (Chromium's keyboard map), the core labels the
// keys by it while the key labels are automatic; elsewhere the desktop's layout or US stands.
import { rpc } from "../lib/rpc-client";

interface KeyboardLayoutMap {
  forEach(each: (value: string, code: string) => void): void;
}
interface KeyboardApi {
  getLayoutMap?: () => Promise<KeyboardLayoutMap>;
}

export async function reportKeyboardMap(): Promise<void> {
  const keyboard = (navigator as Navigator & { keyboard?: KeyboardApi }).keyboard;
  if (!keyboard?.getLayoutMap) return;
  let map: KeyboardLayoutMap;
  try {
    map = await keyboard.getLayoutMap();
  } catch {
    return; // a page in a frame, or an engine that keeps the map to itself
  }
  const labels: Record<string, string> = {};
  map.forEach((value, code) => {
    labels[code] = value;
  });
  await rpc().call("keys.setPageLabels", { labels });
}

// The map is asked for again when the window comes back, the moment a layout switch shows.
export function followKeyboardMap(): () => void {
  const report = () => void reportKeyboardMap().catch((error: unknown) => console.error("keys: the keyboard map was not taken", error));
  report();
  window.addEventListener("focus", report);
  return () => window.removeEventListener("focus", report);
}

// A small WebDriver client for WebKitWebDriver driving Debian's MiniBrowser, the same engine
// as the desktop window. Only what the flows need: navigate, find, click, text, run a script,
// screenshot.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { createServer } from "node:net";
import { untilAnimationsEnd } from "./page-waits.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export const miniBrowser = ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", "/usr/lib/webkit2gtk-4.1/MiniBrowser"].find(
  (path) => existsSync(path),
);

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// WebDriver's codes of the keys that are not characters.
export const KEYS = { tab: "\uE004", enter: "\uE007", escape: "\uE00C", up: "\uE013", down: "\uE015", left: "\uE012", right: "\uE014", home: "\uE011", end: "\uE010" };

export async function startWebKit({ width = 1550, height = 810 } = {}) {
  assert.ok(miniBrowser, "MiniBrowser of libwebkit2gtk-4.1-0 not found");
  const port = await freePort();
  // Without compositing, as the desktop window draws (its hardware acceleration policy is
  // "never"): what cannot render there must not pass here.
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore", env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: "1" } });
  const base = `http://127.0.0.1:${port}`;

  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  // The driver takes a moment to listen.
  let session;
  for (let attempt = 0; ; attempt++) {
    try {
      session = await call("POST", "/session", {
        capabilities: {
          alwaysMatch: {
            browserName: "MiniBrowser",
            "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation", `--geometry=${width}x${height}`] },
          },
        },
      });
      break;
    } catch (error) {
      if (attempt > 50) {
        driver.kill();
        throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
  const prefix = `/session/${session.sessionId}`;
  await call("POST", `${prefix}/window/rect`, { width, height }).catch(() => undefined);

  const browser = {
    navigate: (url) => call("POST", `${prefix}/url`, { url }),
    url: () => call("GET", `${prefix}/url`),
    run: (script, ...args) => call("POST", `${prefix}/execute/sync`, { script, args }),
    async find(css) {
      const found = await call("POST", `${prefix}/element`, { using: "css selector", value: css });
      return found[ELEMENT];
    },
    async count(css) {
      return (await call("POST", `${prefix}/elements`, { using: "css selector", value: css })).length;
    },
    // WebDriver clicks at the element's centre as it is at that moment: an element still in its
    // entrance (a card, a dialog's step) would be missed or refused, so the page's animations
    // end first.
    click: async (css) => {
      await browser.animationsEnded();
      return call("POST", `${prefix}/element/${await browser.find(css)}/click`, {});
    },
    // Presses keys one after the other, as the keyboard does: WebDriver key codes such as
    // KEYS.tab, or characters.
    press: async (...keys) => {
      for (const value of keys) await browser.actions([{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }]);
    },
    // WebDriver input sources (pointer moves, presses) performed at once, then released.
    actions: async (sources) => {
      await call("POST", `${prefix}/actions`, { actions: sources });
      await call("DELETE", `${prefix}/actions`);
    },
    // Resolves once the page's animations that end have ended (see untilAnimationsEnd).
    animationsEnded: () => call("POST", `${prefix}/execute/sync`, { script: `return (${untilAnimationsEnd})();`, args: [] }),
    text: async (css) => call("GET", `${prefix}/element/${await browser.find(css)}/text`),
    // Whether an element matching the selector exists and takes up space on the page.
    visible(css) {
      return this.run(`const e = document.querySelector(arguments[0]); return !!e && e.getClientRects().length > 0;`, css);
    },
    // What the X screen shows. The driver's own screenshot leaves out the top layer, so an
    // open modal dialog came out as its backdrop alone. Two frames and a short pause let the
    // window's compositor put the latest frame on the screen first.
    async screenshot() {
      await this.run(`return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));`);
      await new Promise((resolve) => setTimeout(resolve, 300));
      return execFileSync("import", ["-window", "root", "png:-"], { maxBuffer: 64 << 20 });
    },
    async close() {
      await call("DELETE", prefix).catch(() => undefined);
      driver.kill();
    },
  };
  return browser;
}

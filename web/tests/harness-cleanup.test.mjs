// The test harness's temporary folders (a browser's profile, a server's data) go when the test
// process ends, also when a test fails with an exception or the process exits with a browser
// still open.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

const harness = new URL("./harness.mjs", import.meta.url).href;

// Runs `body` in a fresh node process that printed the folders it made (as JSON on its first
// line); returns them. The child has a temporary folder of its own, so that the browser tests
// running beside this one do not count as its folders.
function foldersLeftBy(body, temp) {
  const script = `
    const { startBrowser, startServer } = await import(${JSON.stringify(harness)});
    const { readdirSync } = await import("node:fs");
    const { tmpdir } = await import("node:os");
    const before = new Set(readdirSync(tmpdir()));
    const made = () => readdirSync(tmpdir()).filter((name) => /^kt-(chr|srv)-/.test(name) && !before.has(name));
    ${body}`;
  const run = spawnSync(process.execPath, ["--input-type=module", "-e", script], { encoding: "utf8", env: { ...process.env, TMPDIR: temp }, timeout: 60000 });
  const line = run.stdout.split("\n").find((l) => l.startsWith("["));
  assert.ok(line, `the child printed its folders: ${run.stdout} ${run.stderr}`);
  return { folders: JSON.parse(line), status: run.status };
}

test("the harness's folders go however the test process ends", () => {
  const cases = [
    [
      "an exception with a server and a browser open",
      "await startServer(); await startBrowser(); console.log(JSON.stringify(made())); throw new Error('a failing test');",
    ],
    ["process.exit with a browser open", "await startBrowser(); console.log(JSON.stringify(made())); process.exit(1);"],
    [
      "a browser closed, another not",
      "const a = await startBrowser(); await startBrowser(); await a.close(); console.log(JSON.stringify(made())); process.exit(0);",
    ],
  ];
  for (const [what, body] of cases) {
    const temp = mkdtempSync(join(tmpdir(), "kt-cleanup-"));
    try {
      const { folders } = foldersLeftBy(body, temp);
      assert.ok(folders.length > 0, `${what}: the child made folders`);
      const left = folders.filter((name) => existsSync(join(temp, name)));
      assert.deepEqual(left, [], `${what}: left behind`);
    } finally {
      rmSync(temp, { recursive: true, force: true });
    }
  }
});

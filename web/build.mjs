// Builds the views into one folder that the executable embeds:
//   node build.mjs <output folder>
// Pages land at the folder's root, scripts and the style sheet under assets/. The folder is
// emptied first so that nothing stale is embedded.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2] ? resolve(process.argv[2]) : join(root, "dist");

// The packages come from scripts/bootstrap, not from the build. npm rewrites
// node_modules/.package-lock.json on every install, so one older than the lockfile means the
// installed packages are not the locked ones.
const mtime = (file) => statSync(join(root, file), { throwIfNoEntry: false })?.mtimeMs;
const installed = mtime("node_modules/.package-lock.json");
if (installed === undefined || installed < mtime("package-lock.json")) {
  console.error(
    `web: the npm packages are ${installed === undefined ? "not installed" : "older than web/package-lock.json"}; ` +
      "run scripts/bootstrap",
  );
  process.exit(1);
}
const esbuild = await import("esbuild");

// Each page: its file, its entry script and its title.
const pages = [
  { file: "index.html", entry: "src/frame/home-entry.tsx", script: "index", title: "KT508WX" },
  { file: "detail.html", entry: "src/frame/detail-entry.tsx", script: "detail", title: "KT508WX" },
  { file: "404.html", entry: "src/frame/not-found-entry.tsx", script: "not-found", title: "KT508WX" },
];

// Type errors fail the build: esbuild alone only strips types. scripts/write-view-states
// alone skips the check, for the one build that writes the state types the check reads (it
// then builds again, checked).
const tsc =
  process.env.KT_WEB_SKIP_TYPECHECK === "1"
    ? { status: 0 }
    : spawnSync(process.execPath, [join(root, "node_modules/typescript/bin/tsc"), "--noEmit", "-p", root], {
        stdio: "inherit",
      });
if (tsc.status !== 0) {
  console.error("web: type check failed");
  process.exit(1);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, "assets"), { recursive: true });

const entryPoints = { app: join(root, "src/frame/app.css") };
for (const page of pages) entryPoints[page.script] = join(root, page.entry);

// Preact's compatibility layer changes every page's inputs once loaded (onChange on a text or
// range input becomes onInput, so a slider would commit while dragged): it is refused.
const refuseCompat = {
  name: "refuse-preact-compat",
  setup(build) {
    build.onResolve({ filter: /^preact\/compat/ }, (args) => ({
      errors: [{ text: `${args.importer} imports preact/compat, which rewires onChange of every input; use preact's own API` }],
    }));
  },
};

try {
  await esbuild.build({
    plugins: [refuseCompat],
    entryPoints,
    outdir: join(out, "assets"),
    entryNames: "[name]",
    chunkNames: "chunks/[name]-[hash]",
    bundle: true,
    splitting: true,
    format: "esm",
    // Both engines the views run in: the desktop window's WebKitGTK and Chromium in tests.
    target: ["es2020", "chrome100", "safari15"],
    jsx: "automatic",
    jsxImportSource: "preact",
    minify: true,
    legalComments: "none",
    logLevel: "warning",
  });
} catch {
  // esbuild has printed its messages.
  process.exit(1);
}

const template = readFileSync(join(root, "pages/page-template.html"), "utf8");
for (const page of pages) {
  const html = template
    .replace("__TITLE__", page.title)
    // A page's own styles (CSS its views import) follow the shared sheet.
    .replace(
      "<!-- styles -->",
      `<link rel="stylesheet" href="/assets/app.css" />` +
        (existsSync(join(out, "assets", `${page.script}.css`)) ? `<link rel="stylesheet" href="/assets/${page.script}.css" />` : ""),
    )
    .replace("<!-- scripts -->", `<script type="module" src="/assets/${page.script}.js"></script>`);
  writeFileSync(join(out, page.file), html);
}

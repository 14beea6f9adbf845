#!/usr/bin/env node
// Brotli size of the embedded views (pages, scripts, style sheet) and of the pictures they
// use, as the executable carries them (quality 11), and of the whole embedded file table
// (resources/ and the views, a view winning over a resource of the same path).
//   node bench/views_size.mjs [--json] [views folder, default build/web-dist] [resources, default resources]
// With --json the last line is {"views_kb": N, "embedded_kb": N}.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const json = process.argv.includes("--json");
const [views = "build/web-dist", resources = "resources"] = process.argv.slice(2).filter((a) => a !== "--json");
const pictures = ["logo.png", "products", "svgs"].map((name) => join(resources, name));

function files(path) {
  return statSync(path).isDirectory() ? readdirSync(path).flatMap((name) => files(join(path, name))) : [path];
}

const brotliSize = (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

// `entries`: [name, file] pairs. Returns the Brotli total in KB.
function report(title, entries) {
  let raw = 0;
  let packed = 0;
  console.log(title);
  for (const [name, file] of entries.sort((a, b) => a[0].localeCompare(b[0]))) {
    const bytes = readFileSync(file);
    const size = brotliSize(bytes);
    raw += bytes.length;
    packed += size;
    console.log(`  ${name.padEnd(40)} ${String(bytes.length).padStart(8)} B  brotli ${String(size).padStart(7)} B`);
  }
  console.log(`  total ${(raw / 1024).toFixed(1)} KB, brotli ${(packed / 1024).toFixed(1)} KB`);
  return packed / 1024;
}

const named = (roots, base) => roots.flatMap(files).map((file) => [relative(base, file), file]);
const viewsKb = report("views (scripts, style sheet, pages)", named([views], views));
report("pictures of the views", named(pictures, resources));
const table = new Map([...named([resources], resources), ...named([views], views)]);
const embeddedKb = report("the embedded file table", [...table.entries()]);
if (json) console.log(JSON.stringify({ views_kb: Number(viewsKb.toFixed(1)), embedded_kb: Number(embeddedKb.toFixed(1)) }));

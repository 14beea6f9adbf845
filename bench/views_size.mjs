#!/usr/bin/env node
// Brotli size of the embedded views (pages, scripts, style sheet) and of the pictures they
// use, as the executable carries them (quality 11).
//   node bench/views_size.mjs [views folder, default build/web-dist] [resources, default resources]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const views = process.argv[2] ?? "build/web-dist";
const resources = process.argv[3] ?? "resources";
const pictures = ["logo.png", "products", "svgs"].map((name) => join(resources, name));

function files(path) {
  return statSync(path).isDirectory() ? readdirSync(path).flatMap((name) => files(join(path, name))) : [path];
}

function report(title, roots, base) {
  let raw = 0;
  let packed = 0;
  console.log(title);
  for (const file of roots.flatMap(files).sort()) {
    const bytes = readFileSync(file);
    const size = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    raw += bytes.length;
    packed += size;
    console.log(`  ${relative(base, file).padEnd(40)} ${String(bytes.length).padStart(8)} B  brotli ${String(size).padStart(7)} B`);
  }
  console.log(`  total ${(raw / 1024).toFixed(1)} KB, brotli ${(packed / 1024).toFixed(1)} KB`);
}

report("views (scripts, style sheet, pages)", [views], views);
report("pictures of the views", pictures, resources);

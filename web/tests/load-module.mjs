// Imports one of the views' TypeScript modules into a node test: esbuild bundles it on the fly.
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";
import * as esbuild from "esbuild";

const src = join(dirname(fileURLToPath(import.meta.url)), "../src");

export async function loadModule(relativePath) {
  const result = await esbuild.build({
    entryPoints: [join(src, relativePath)],
    bundle: true,
    format: "esm",
    platform: "neutral",
    write: false,
    logLevel: "error",
  });
  const code = result.outputFiles[0].text;
  return import("data:text/javascript;base64," + Buffer.from(code).toString("base64"));
}

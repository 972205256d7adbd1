import { cpSync, existsSync, mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import type { Plugin } from "vite";

const root = resolve(dirname(new URL(import.meta.url).pathname), "../..");
const modules = join(root, "node_modules");

// Files the PDF reader and the OCR engine load at run time, served from our own origin.
const copies: Array<{ from: string; to: string }> = [
  { from: "pdfjs-dist/cmaps", to: "cmaps" },
  { from: "pdfjs-dist/standard_fonts", to: "standard_fonts" },
];

export function copyRuntimeAssets(): Plugin {
  let outDir = "";
  return {
    name: "sorvane-runtime-assets",
    apply: "build",
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      for (const { from, to } of copies) {
        const source = join(modules, from);
        if (!existsSync(source)) throw new Error(`missing runtime asset folder ${source}`);
        const target = join(outDir, to);
        mkdirSync(dirname(target), { recursive: true });
        cpSync(source, target, { recursive: true });
      }
    },
  };
}

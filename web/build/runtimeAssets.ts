import { cpSync, createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { dirname, join, normalize, resolve, sep } from "node:path";
import type { Plugin } from "vite";

const root = resolve(dirname(new URL(import.meta.url).pathname), "../..");
const modules = join(root, "node_modules");

// Files the PDF reader and the OCR engine load at run time, served from our own origin.
// The PDF reader paints scans in CCITT fax, JBIG2 and JPEG 2000 and converts ICC colours only
// with its WebAssembly modules. Their script builds are left out: OCR needs WebAssembly anyway.
// The OCR engine comes in three builds (plain, SIMD, relaxed SIMD); its worker picks one.
const copies: Array<{ from: string; to: string }> = [
  { from: "pdfjs-dist/cmaps", to: "cmaps" },
  { from: "pdfjs-dist/standard_fonts", to: "standard_fonts" },
  { from: "pdfjs-dist/iccs/CGATS001Compat-v2-micro.icc", to: "iccs/CGATS001Compat-v2-micro.icc" },
  ...["jbig2.wasm", "openjpeg.wasm", "qcms_bg.wasm"].map((file) => ({ from: `pdfjs-dist/wasm/${file}`, to: `wasm/${file}` })),
  { from: "tesseract.js/dist/worker.min.js", to: "tesseract/worker.min.js" },
  ...["lstm", "simd-lstm", "relaxedsimd-lstm"].map((build) => ({
    from: `tesseract.js-core/tesseract-core-${build}.wasm.js`,
    to: `tesseract/core/tesseract-core-${build}.wasm.js`,
  })),
  ...["jpn", "eng"].map((language) => ({
    from: `@tesseract.js-data/${language}/4.0.0_best_int/${language}.traineddata.gz`,
    to: `tesseract/lang/${language}.traineddata.gz`,
  })),
];

const contentTypes: Record<string, string> = { ".js": "text/javascript", ".gz": "application/gzip", ".wasm": "application/wasm" };

/** The installed file behind a served path, or nothing when no copy covers it. */
function sourceOf(urlPath: string): string | undefined {
  let decoded: string;
  try {
    decoded = decodeURIComponent(urlPath.split("?")[0]);
  } catch {
    return undefined;
  }
  const path = normalize(decoded).replace(/^[/\\]+/, "");
  for (const { from, to } of copies) {
    if (path !== to && !path.startsWith(to + sep)) continue;
    const source = join(modules, from, path.slice(to.length));
    const base = join(modules, from);
    if (source !== base && !source.startsWith(base + sep)) return undefined;
    return existsSync(source) && statSync(source).isFile() ? source : undefined;
  }
  return undefined;
}

export function copyRuntimeAssets(): Plugin {
  let outDir = "";
  let building = false;
  return {
    name: "sorvane-runtime-assets",
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
      building = config.command === "build";
    },
    // The development server serves the same files straight from node_modules.
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const source = request.url ? sourceOf(request.url) : undefined;
        if (!source) return next();
        const type = Object.entries(contentTypes).find(([ending]) => source.endsWith(ending))?.[1];
        response.setHeader("Content-Type", type ?? "application/octet-stream");
        createReadStream(source).pipe(response);
      });
    },
    closeBundle() {
      if (!building) return;
      for (const { from, to } of copies) {
        const source = join(modules, from);
        if (!existsSync(source)) throw new Error(`missing runtime asset ${source}`);
        const target = join(outDir, to);
        mkdirSync(dirname(target), { recursive: true });
        cpSync(source, target, { recursive: true });
      }
    },
  };
}

import "./streamIteration";
import { GlobalWorkerOptions, getDocument, type PDFDocumentProxy } from "pdfjs-dist";
import { CMAP_PATH, STANDARD_FONT_PATH } from "./runtimePaths";

export const pdfDocumentOptions = {
  cMapUrl: CMAP_PATH,
  cMapPacked: true,
  standardFontDataUrl: STANDARD_FONT_PATH,
  useSystemFonts: true,
  // Font programs are interpreted, never compiled into script: a crafted font cannot run code.
  // The library's current versions have no compiling path left; the setting stays should one return.
  isEvalSupported: false,
};

/** Starts the one PDF worker that parses every document for the life of the page. */
export function createPdfWorker(): Worker {
  // The library ships its worker only as an ES module.
  const worker = new Worker(new URL("./pdfWorker.ts", import.meta.url), { type: "module", name: "pdf" });
  GlobalWorkerOptions.workerPort = worker;
  return worker;
}

createPdfWorker();

export async function openPdf(file: Blob): Promise<PDFDocumentProxy> {
  const data = new Uint8Array(await file.arrayBuffer());
  const loading = getDocument({ data, ...pdfDocumentOptions });
  try {
    return await loading.promise;
  } catch (error) {
    // A file that fails to open would otherwise stay registered in the shared worker.
    await loading.destroy();
    throw error;
  }
}

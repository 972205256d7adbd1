import "./streamIteration";
import type { PDFDocumentProxy } from "pdfjs-dist";
import { CMAP_PATH, ICC_PROFILE_PATH, PDF_DECODER_PATH, STANDARD_FONT_PATH } from "./runtimePaths";

export const pdfDocumentOptions = {
  cMapUrl: CMAP_PATH,
  cMapPacked: true,
  standardFontDataUrl: STANDARD_FONT_PATH,
  // Without its image decoders the library paints CCITT, JBIG2 and JPEG 2000 scans blank.
  wasmUrl: PDF_DECODER_PATH,
  iccUrl: ICC_PROFILE_PATH,
  useSystemFonts: true,
  // Font programs are interpreted, never compiled into script: a crafted font cannot run code.
  // The library's current versions have no compiling path left; the setting stays should one return.
  isEvalSupported: false,
};

type PdfLibrary = typeof import("pdfjs-dist");

let library: Promise<PdfLibrary> | undefined;

/**
 * The PDF library, with the one worker that parses every document for the life of the page. Both
 * are loaded at the first PDF read: the start-up of a library that opens no PDF does without them.
 */
function loadPdfLibrary(): Promise<PdfLibrary> {
  if (library === undefined) {
    library = import("pdfjs-dist").then((pdfjs) => {
      // The library ships its worker only as an ES module.
      pdfjs.GlobalWorkerOptions.workerPort = new Worker(new URL("./pdfWorker.ts", import.meta.url), { type: "module", name: "pdf" });
      return pdfjs;
    });
    // A load that failed is tried again at the next read.
    library.catch(() => (library = undefined));
  }
  return library;
}

export async function openPdf(file: Blob): Promise<PDFDocumentProxy> {
  const [{ getDocument }, bytes] = await Promise.all([loadPdfLibrary(), file.arrayBuffer()]);
  const loading = getDocument({ data: new Uint8Array(bytes), ...pdfDocumentOptions });
  try {
    return await loading.promise;
  } catch (error) {
    // A file that fails to open would otherwise stay registered in the shared worker.
    await loading.destroy();
    throw error;
  }
}

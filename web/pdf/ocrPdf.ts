import { extractCandidates } from "./candidates";
import { pickLayoutTitles } from "./layoutTitles";
import { startOcrEngine } from "./ocrEngine";
import { ocrPageNumbers, withLayoutTitles } from "./ocrResult";
import { joinPages } from "./pageText";
import { openPdf } from "./pdfDocument";
import type { PdfTextResult } from "./textLayer";

// About 169 pixels per inch of paper.
const RENDER_SCALE = 2.35;

// A trap inside the engine's WebAssembly (seen now and then as an out-of-bounds access in the
// middle of a page) leaves that engine unusable, but a fresh engine reads the same page.
function isEngineFault(error: unknown): boolean {
  return /RuntimeError/.test(error instanceof Error ? error.message : String(error));
}

/** Recognises the first three and last two pages of the PDF and proposes field values. */
export async function ocrPdf(file: Blob, onProgress: (status: string, progress: number) => void): Promise<PdfTextResult> {
  const document = await openPdf(file);
  try {
    const pageNumbers = ocrPageNumbers(document.numPages);
    let engine = await startOcrEngine(onProgress);
    const pageTexts: string[] = [];
    let layoutTitles: string[] = [];
    try {
      for (const number of pageNumbers) {
        const page = await document.getPage(number);
        const viewport = page.getViewport({ scale: RENDER_SCALE });
        const canvas = globalThis.document.createElement("canvas");
        canvas.width = Math.floor(viewport.width);
        canvas.height = Math.floor(viewport.height);
        await page.render({ canvas, viewport }).promise;
        let recognised;
        try {
          recognised = await engine.recognize(canvas, number === 1);
        } catch (error) {
          if (!isEngineFault(error)) throw error;
          engine.terminate();
          engine = await startOcrEngine(onProgress);
          recognised = await engine.recognize(canvas, number === 1);
        }
        pageTexts.push(recognised.text);
        if (number === 1) layoutTitles = pickLayoutTitles(recognised.blocks, canvas.height);
      }
    } finally {
      engine.terminate();
    }
    const text = joinPages(pageTexts);
    return {
      text,
      pages: document.numPages,
      candidates: withLayoutTitles(extractCandidates(text, "ocr"), layoutTitles),
      needsOcr: false,
    };
  } finally {
    await document.loadingTask.destroy();
  }
}

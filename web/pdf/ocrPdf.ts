import { extractCandidates } from "./candidates";
import { pickLayoutTitles } from "./layoutTitles";
import { startOcrEngine } from "./ocrEngine";
import { ocrPageNumbers, withLayoutTitles } from "./ocrResult";
import { joinPages } from "./pageText";
import { openPdf } from "./pdfDocument";
import type { PdfTextResult } from "./textLayer";

// About 169 pixels per inch of paper.
const RENDER_SCALE = 2.35;

/** Recognises the first three and last two pages of the PDF and proposes field values. */
export async function ocrPdf(file: Blob, onProgress: (status: string, progress: number) => void): Promise<PdfTextResult> {
  const document = await openPdf(file);
  try {
    const pageNumbers = ocrPageNumbers(document.numPages);
    const engine = await startOcrEngine(onProgress);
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
        const recognised = await engine.recognize(canvas, number === 1);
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

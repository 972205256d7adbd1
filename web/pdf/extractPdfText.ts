import { getDocument } from "pdfjs-dist";
import { MAX_DOCUMENT_TEXT_LENGTH, readPageTextItems } from "./pageTextItems";
import { pageLayoutOf, type PageLayout } from "./pageLayout";
import { pdfDocumentOptions } from "./pdfDocument";
import { readTextLayer, textContentToSizedLines, type PdfTextResult } from "./textLayer";

// The reader runs where no document exists: it never draws, so fonts are not installed, and the
// library's parsing half fetches the character maps and fonts itself (the other half would ask a
// document whether it may).
const readerOptions = { ...pdfDocumentOptions, disableFontFace: true, useWorkerFetch: true };

/** Reads the PDF's text layer page by page and proposes field values from it, in the text reader's worker. */
export async function extractPdfText(file: Blob, ocrThreshold: number): Promise<PdfTextResult> {
  const loading = getDocument({ data: new Uint8Array(await file.arrayBuffer()), ...readerOptions });
  try {
    const document = await loading.promise;
    const pageTexts: string[] = [];
    let page1Layout: PageLayout | undefined;
    let remaining = MAX_DOCUMENT_TEXT_LENGTH;
    for (let number = 1; number <= document.numPages; number++) {
      const page = await document.getPage(number);
      const { items, length } = await readPageTextItems(page, remaining);
      remaining -= length;
      const lines = textContentToSizedLines({ items });
      if (number === 1) page1Layout = pageLayoutOf(lines, page.view);
      pageTexts.push(lines.map((line) => line.text).join("\n"));
    }
    return readTextLayer(pageTexts, ocrThreshold, page1Layout);
  } finally {
    await loading.destroy();
  }
}

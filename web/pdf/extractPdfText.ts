import { MAX_DOCUMENT_TEXT_LENGTH, readPageTextItems } from "./pageTextItems";
import { pageLayoutOf, type PageLayout } from "./pageLayout";
import { openPdf } from "./pdfDocument";
import { readTextLayer, textContentToSizedLines, type PdfTextResult } from "./textLayer";

/** Reads the PDF's text layer page by page and proposes field values from it. */
export async function extractPdfText(file: Blob, ocrThreshold: number): Promise<PdfTextResult> {
  const document = await openPdf(file);
  try {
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
    await document.loadingTask.destroy();
  }
}

import { openPdf } from "./pdfDocument";
import { readTextLayer, textContentToLines, type PdfTextResult, type TextContentItem } from "./textLayer";

/** Reads the PDF's text layer page by page and proposes field values from it. */
export async function extractPdfText(file: Blob, ocrThreshold: number): Promise<PdfTextResult> {
  const document = await openPdf(file);
  try {
    const pageTexts: string[] = [];
    for (let number = 1; number <= document.numPages; number++) {
      const page = await document.getPage(number);
      const content = await page.getTextContent();
      pageTexts.push(textContentToLines(content as { items: TextContentItem[] }));
    }
    return readTextLayer(pageTexts, ocrThreshold);
  } finally {
    await document.destroy();
  }
}

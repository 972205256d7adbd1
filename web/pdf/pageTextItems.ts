import type { PDFPageProxy } from "pdfjs-dist";
import type { TextContentItem } from "./textLayer";

/**
 * Far beyond any real document (a 5,000-page book holds about 10 million characters), but a
 * small file whose streams inflate to gigabytes of text would otherwise exhaust memory.
 */
export const MAX_DOCUMENT_TEXT_LENGTH = 20_000_000;
export const PDF_TEXT_TOO_LARGE = "PDFのテキストが大きすぎるため読み込めません（2,000万文字まで）";

/** A document whose text layer holds more than the reader keeps. */
export class PdfTextTooLargeError extends Error {
  constructor() {
    super(PDF_TEXT_TOO_LARGE);
    this.name = "PdfTextTooLargeError";
  }
}

/**
 * A page's text items as `getTextContent()` gives them, read chunk by chunk so that reading stops,
 * in the worker as well, once the document's text passes `remaining` characters.
 */
export async function readPageTextItems(page: PDFPageProxy, remaining: number): Promise<{ items: TextContentItem[]; length: number }> {
  const reader = page.streamTextContent().getReader();
  const items: TextContentItem[] = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return { items, length };
    for (const item of value.items as TextContentItem[]) {
      items.push(item);
      if ("str" in item) length += item.str.length;
    }
    if (length > remaining) {
      const error = new PdfTextTooLargeError();
      // The library insists on an Error as the reason; the worker then abandons the page.
      await reader.cancel(error);
      throw error;
    }
  }
}

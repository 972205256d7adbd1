import type { PDFPageProxy } from "pdfjs-dist";
import type { TextContentItem } from "./textLayer";

/**
 * Far beyond any real document (a 5,000-page book holds about 10 million characters), but a
 * small file whose streams inflate to gigabytes of text would otherwise exhaust memory.
 */
export const MAX_DOCUMENT_TEXT_LENGTH = 20_000_000;
export const PDF_TEXT_TOO_LARGE = "PDFのテキストが大きすぎるため読み込めません（2,000万文字まで）";

/**
 * What one page contributes. A dense page of a paper holds a few thousand characters in at most
 * a few thousand items; a page with more is a table of figures or a file made to stall the reader,
 * and the rest of such a page is left unread.
 */
export const MAX_PAGE_TEXT_ITEMS = 100_000;
export const MAX_PAGE_TEXT_LENGTH = 200_000;

/** A document whose text layer holds more than the reader keeps. */
export class PdfTextTooLargeError extends Error {
  constructor() {
    super(PDF_TEXT_TOO_LARGE);
    this.name = "PdfTextTooLargeError";
  }
}

// The library insists on an Error as the reason for cancelling; the worker then abandons the page.
class PageTextLimitReached extends Error {}

/**
 * A page's text items as `getTextContent()` gives them, up to the page's limits, read chunk by
 * chunk so that reading stops, in the worker as well, once a limit is met or the document's text
 * passes `remaining` characters. `length` counts the characters kept.
 */
export async function readPageTextItems(page: PDFPageProxy, remaining: number): Promise<{ items: TextContentItem[]; length: number }> {
  const reader = page.streamTextContent().getReader();
  const items: TextContentItem[] = [];
  let length = 0;
  let full = false;
  while (!full) {
    const { done, value } = await reader.read();
    if (done) return { items, length };
    for (const item of value.items as TextContentItem[]) {
      if (!("str" in item)) {
        items.push(item);
      } else {
        const kept = Math.min(item.str.length, MAX_PAGE_TEXT_LENGTH - length);
        items.push(kept < item.str.length ? { ...item, str: item.str.slice(0, kept) } : item);
        length += kept;
      }
      full = items.length >= MAX_PAGE_TEXT_ITEMS || length >= MAX_PAGE_TEXT_LENGTH;
      if (full) break;
    }
    if (length > remaining) {
      const error = new PdfTextTooLargeError();
      await reader.cancel(error);
      throw error;
    }
  }
  await reader.cancel(new PageTextLimitReached());
  return { items, length };
}

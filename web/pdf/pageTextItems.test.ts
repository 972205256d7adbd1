import type { PDFPageProxy } from "pdfjs-dist";
import { describe, expect, test } from "vitest";
import { MAX_PAGE_TEXT_ITEMS, MAX_PAGE_TEXT_LENGTH, PdfTextTooLargeError, readPageTextItems } from "./pageTextItems";

/** A page whose text content arrives in the given chunks; records whether reading was cancelled. */
function pageStreaming(chunks: string[][]) {
  const record = { cancelledWith: undefined as unknown, delivered: 0 };
  const stream = new ReadableStream({
    pull(controller) {
      const chunk = chunks[record.delivered++];
      if (chunk === undefined) controller.close();
      else controller.enqueue({ items: [{ type: "beginMarkedContent" }, ...chunk.map((str) => ({ str, transform: [1, 0, 0, 1, 0, 0] }))], styles: {} });
    },
    cancel(reason) {
      record.cancelledWith = reason;
    },
  });
  const page = { streamTextContent: () => stream } as unknown as PDFPageProxy;
  return { page, record };
}

describe("reading a page's text items", () => {
  test("gathers the items of every chunk and counts only their text", async () => {
    const { page } = pageStreaming([["ab", "c"], ["def"]]);
    const { items, length } = await readPageTextItems(page, 6);
    expect(length).toBe(6);
    expect(items.filter((item) => "str" in item).map((item) => ("str" in item ? item.str : ""))).toEqual(["ab", "c", "def"]);
    expect(items).toHaveLength(5);
  });

  test("stops at the first chunk past the limit and cancels the rest with an error, as the library requires", async () => {
    const { page, record } = pageStreaming([["abc"], ["defg"], ["never read"]]);
    await expect(readPageTextItems(page, 6)).rejects.toBeInstanceOf(PdfTextTooLargeError);
    expect(record.cancelledWith).toBeInstanceOf(PdfTextTooLargeError);
    expect(record.delivered).toBeLessThan(3);
  });

  test("keeps a page's first items up to the item limit, then leaves the page without an error", async () => {
    const chunk = Array.from({ length: 999 }, () => "x");
    const { page, record } = pageStreaming(Array.from({ length: MAX_PAGE_TEXT_ITEMS / 1000 + 5 }, () => chunk));
    const { items, length } = await readPageTextItems(page, Infinity);
    expect(items).toHaveLength(MAX_PAGE_TEXT_ITEMS);
    expect(length).toBe(MAX_PAGE_TEXT_ITEMS - MAX_PAGE_TEXT_ITEMS / 1000);
    expect(record.cancelledWith).toBeInstanceOf(Error);
    expect(record.cancelledWith).not.toBeInstanceOf(PdfTextTooLargeError);
    expect(record.delivered).toBeLessThanOrEqual(MAX_PAGE_TEXT_ITEMS / 1000 + 1);
  });

  test("cuts the item that passes the page's text limit and reads no further", async () => {
    const long = "y".repeat(MAX_PAGE_TEXT_LENGTH / 2 + 1);
    const { page, record } = pageStreaming([["ab", long], [long, "never kept"]]);
    const { items, length } = await readPageTextItems(page, Infinity);
    const texts = items.flatMap((item) => ("str" in item ? [item.str] : []));
    expect(texts.map((text) => text.length)).toEqual([2, long.length, MAX_PAGE_TEXT_LENGTH - 2 - long.length]);
    expect(length).toBe(MAX_PAGE_TEXT_LENGTH);
    expect(record.cancelledWith).toBeInstanceOf(Error);
  });
});

// Hand-built PDFs that attack the reader: huge page counts, deep nesting, broken cross-reference
// tables, cyclic page trees and a page count that lies. Each is made in memory by the test.
import { deflateSync } from "node:zlib";

/** Serialises numbered objects (index 0 is object 1) with a correct cross-reference table. */
function assemble(objects, { trailer = "/Root 1 0 R", xrefOffsets = (offsets) => offsets } = {}) {
  const parts = [Buffer.from("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "latin1")];
  let length = parts[0].length;
  const offsets = [];
  objects.forEach((body, index) => {
    offsets.push(length);
    const head = Buffer.from(`${index + 1} 0 obj\n`, "latin1");
    const content = Buffer.isBuffer(body) ? body : Buffer.from(body, "latin1");
    const tail = Buffer.from("\nendobj\n", "latin1");
    parts.push(head, content, tail);
    length += head.length + content.length + tail.length;
  });
  const written = xrefOffsets(offsets);
  const rows = written.map((offset) => `${String(offset).padStart(10, "0")} 00000 n \n`).join("");
  const xref = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${rows}trailer\n<< /Size ${objects.length + 1} ${trailer} >>\nstartxref\n${length}\n%%EOF\n`;
  parts.push(Buffer.from(xref, "latin1"));
  return Buffer.concat(parts);
}

function stream(content, dictionary = "") {
  const bytes = Buffer.from(content, "latin1");
  return Buffer.concat([Buffer.from(`<< /Length ${bytes.length} ${dictionary}>>\nstream\n`, "latin1"), bytes, Buffer.from("\nendstream", "latin1")]);
}

/** A content stream of the operators, deflated. */
function deflated(operators) {
  const packed = deflateSync(Buffer.from(operators, "latin1"), { level: 9 });
  return Buffer.concat([Buffer.from(`<< /Length ${packed.length} /Filter /FlateDecode >>\nstream\n`, "latin1"), packed, Buffer.from("\nendstream", "latin1")]);
}

const FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
const pageText = (line) => `BT /F1 12 Tf 72 720 Td (${line}) Tj ET`;

/** `count` pages, each with one line of text; objects: catalog, pages, font, then page/content pairs. */
function manyPages(count, { line = (n) => `Page ${n} of a very long report on regional archives`, pagesCount = count } = {}) {
  const kids = [];
  const objects = ["<< /Type /Catalog /Pages 2 0 R >>", null, FONT];
  for (let n = 1; n <= count; n++) {
    const pageNumber = objects.length + 1;
    kids.push(`${pageNumber} 0 R`);
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents ${pageNumber + 1} 0 R >>`,
      stream(pageText(line(n))),
    );
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.join(" ")}] /Count ${pagesCount} >>`;
  return objects;
}

/**
 * One page whose content stream, deflated, draws `count` one-letter words: scattered over the
 * page in type 1 unit high, or in rows of `perRow` in type so small that each stays an item of its own.
 */
function manyTextItems(count, perRow = 0) {
  const objects = manyPages(1);
  const parts = [perRow > 0 ? "BT /F1 0.1 Tf" : "BT /F1 1 Tf"];
  for (let n = 0; n < count; n++) {
    const [x, y] = perRow > 0
      ? [36 + ((n % perRow) * 540) / perRow, 756 - (Math.floor(n / perRow) * 720 * perRow) / count]
      : [36 + ((n * 7919) % 54_000) / 100, 36 + ((n * 104_729) % 72_000) / 100];
    parts.push(`1 0 0 1 ${x.toFixed(2)} ${y.toFixed(2)} Tm (${String.fromCharCode(97 + (n % 26))}) Tj`);
  }
  parts.push("ET");
  objects[4] = deflated(parts.join("\n"));
  return objects;
}

const LONG_LINE = "The regional archives of the prefecture hold account books, letters and printed notices.";

/** About `bytes` of operators that draw the long line over and over. */
const repeatedLine = (bytes) => `${pageText(LONG_LINE)}\n`.repeat(Math.ceil(bytes / (pageText(LONG_LINE).length + 1)));

/** `count` pages that all draw the one content stream given. */
function pagesSharingContent(count, content) {
  const objects = ["<< /Type /Catalog /Pages 2 0 R >>", null, FONT, content];
  const kids = [];
  for (let n = 0; n < count; n++) {
    kids.push(`${objects.length + 1} 0 R`);
    objects.push("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 4 0 R >>");
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.join(" ")}] /Count ${count} >>`;
  return objects;
}

export const hostilePdfs = {
  // Thousands of pages, every one of which is read.
  "thousands-of-pages.pdf": () => assemble(manyPages(3000)),
  // Arrays nested far deeper than any real document, in the page's resources.
  "deeply-nested.pdf": () => {
    const depth = 200_000;
    const objects = manyPages(1, { line: () => LONG_LINE });
    objects[3] = objects[3].replace(">> /Contents", `/Nested ${"[".repeat(depth)}${"]".repeat(depth)} >> /Contents`);
    return assemble(objects);
  },
  // Every offset in the cross-reference table points at the wrong place.
  "broken-xref.pdf": () => assemble(manyPages(2, { line: () => LONG_LINE }), { xrefOffsets: (offsets) => offsets.map((o) => o + 37) }),
  // A page tree whose only kid is the tree itself.
  "cyclic-page-tree.pdf": () =>
    assemble(["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"]),
  // One real page under a tree that claims a billion.
  "lying-page-count.pdf": () => assemble(manyPages(1, { line: () => LONG_LINE, pagesCount: 1_000_000_000 })),
  // A million text items on one page, scattered, and in a thousand rows.
  "million-items.pdf": () => assemble(manyTextItems(1_000_000)),
  "million-items-in-rows.pdf": () => assemble(manyTextItems(1_000_000, 1000)),
  // A content stream that inflates to about 64 MB of text-drawing operators from a small file.
  "inflation-bomb.pdf": () => {
    const objects = manyPages(1);
    objects[4] = deflated(repeatedLine(64 * 1024 * 1024));
    return assemble(objects);
  },
  // 120 pages that each draw one string of 250,000 letters, in type small enough to stay on the
  // page: more text than a document may hold.
  "inflation-bomb-pages.pdf": () =>
    assemble(pagesSharingContent(120, deflated(`BT /F1 0.001 Tf 72 720 Td (${"archives ".repeat(250_000 / 9)}) Tj ET`))),
  // A trailer whose catalogue is missing.
  "missing-root.pdf": () => assemble(manyPages(1, { line: () => LONG_LINE }), { trailer: "/Root 99 0 R" }),
};

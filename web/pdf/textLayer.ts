import type { CandidateMap } from "../store/types";
import { extractCandidates } from "./candidates";
import type { PageLayout } from "./pageLayout";
import { splitVertical, verticalColumns } from "./verticalLines";
import { countNonWhiteSpace, joinPages } from "./pageText";

export interface PdfTextResult {
  text: string;
  pages: number;
  candidates: CandidateMap;
  needsOcr: boolean;
}

/** The parts of a text-content item that line grouping reads; marked-content entries carry no `str`. */
export type TextContentItem = { str: string; transform: number[]; width?: number } | { type: string };

const SAME_LINE_DISTANCE = 6;
const MIN_PAGE_CHARACTERS = 30;
const GARBLED_SHARE = 0.08;
// Items closer than this share of the type size belong to one word (a small capital and the rest
// of its name, a digit set in another font); a gap of more than CELL_GAP sizes parts a line into
// cells, as a form's label and value or two columns.
const WORD_GAP = 0.15;
// Icons of symbol fonts (a link or an ORCID mark after a name) come through as private-use characters.
const PRIVATE_USE = /[\ue000-\uf8ff]/g;
const CELL_GAP = 1.5;

/** A line of a page's text with the size of its largest type and its place, in PDF units. */
export interface SizedLine {
  text: string;
  size: number;
  /** The baseline's height above the page's foot. */
  baseline: number;
  left: number;
  right: number;
  /** The line's parts set apart by wide gaps, left to right. */
  cells: string[];
  /**
   * A column of vertical writing: then the baseline is the column's left edge, and left and right
   * are its top and foot.
   */
  vertical?: true;
}

// The type size of an item: the length of its transform's vertical axis.
function typeSize(transform: number[]): number {
  return Math.hypot(transform[2], transform[3]) || Math.hypot(transform[0], transform[1]);
}

interface PlacedItem {
  text: string;
  x: number;
  /** Where the item ends, when the library gave its width. */
  end?: number;
  size: number;
}

/** Joins a line's items into cells: a space between words, no space inside one, a new cell after a wide gap. */
function cellsOf(items: PlacedItem[]): string[] {
  const cells: string[] = [];
  let previous: PlacedItem | undefined;
  for (const item of items) {
    const gap = previous?.end === undefined ? undefined : item.x - previous.end;
    const size = Math.max(item.size, previous?.size ?? 0);
    if (!previous || (gap !== undefined && gap > CELL_GAP * size)) cells.push(item.text);
    else cells[cells.length - 1] += gap !== undefined && gap <= WORD_GAP * size ? item.text : ` ${item.text}`;
    previous = item;
  }
  return cells.map((cell) => cell.replace(/\s+/g, " ").trim());
}

interface PlacedItemAt extends PlacedItem {
  y: number;
}

function placedItems(items: TextContentItem[]): PlacedItemAt[] {
  return items.flatMap((item) => {
    if (!("str" in item)) return [];
    const text = item.str.replace(PRIVATE_USE, "").trim();
    if (text === "") return [];
    const x = item.transform[4];
    return [{ text, x, y: item.transform[5], size: typeSize(item.transform), ...(item.width ? { end: x + item.width } : {}) }];
  });
}

/** Items sharing a baseline form a line, lines run top to bottom. */
function horizontalLines(placed: PlacedItemAt[]): SizedLine[] {
  const lines: Array<{ y: number; size: number; items: PlacedItem[] }> = [];
  for (const item of placed) {
    const line = lines.find((candidate) => Math.abs(candidate.y - item.y) <= SAME_LINE_DISTANCE);
    if (line) {
      line.items.push(item);
      line.size = Math.max(line.size, item.size);
    } else lines.push({ y: item.y, size: item.size, items: [item] });
  }
  return lines
    .sort((a, b) => b.y - a.y)
    .map((line) => {
      const items = line.items.sort((a, b) => a.x - b.x);
      const cells = cellsOf(items);
      const last = items[items.length - 1];
      return {
        text: cells.join(" "),
        size: line.size,
        baseline: line.y,
        left: items[0].x,
        right: last.end ?? last.x + last.size * last.text.length,
        cells,
      };
    });
}

/**
 * One page's lines: items sharing a baseline form a line, lines run top to bottom. On a page set
 * vertically the columns are its lines, right to left, between the horizontal lines above and below them.
 */
export function textContentToSizedLines(content: { items: TextContentItem[] }): SizedLine[] {
  const placed = placedItems(content.items);
  const vertical = splitVertical(placed);
  if (!vertical) return horizontalLines(placed);
  const columns: SizedLine[] = verticalColumns(vertical.stacked).map((column) => ({
    text: column.text,
    size: column.size,
    baseline: column.x,
    left: column.top,
    right: column.foot,
    cells: [column.text],
    vertical: true,
  }));
  const highest = Math.max(...vertical.stacked.map((glyph) => glyph.y + glyph.size));
  const above = vertical.rest.filter((item) => item.y >= highest);
  return [...horizontalLines(above), ...columns, ...horizontalLines(vertical.rest.filter((item) => item.y < highest))];
}

/** One page's text: items sharing a baseline form a line, lines run top to bottom. */
export function textContentToLines(content: { items: TextContentItem[] }): string {
  return textContentToSizedLines(content)
    .map((line) => line.text)
    .join("\n");
}

// Broken font encodings tend to map Japanese glyphs onto these scripts.
function isGarbleScript(codePoint: number): boolean {
  return (codePoint >= 0x370 && codePoint <= 0x52f) || (codePoint >= 0x900 && codePoint <= 0xfff);
}

/** Whether too large a share of the text lies in scripts that garbled PDF text maps to. */
export function looksGarbled(text: string): boolean {
  const codePoints = Array.from(text.replace(/\s/g, ""));
  if (codePoints.length === 0) return false;
  const suspicious = codePoints.filter((c) => isGarbleScript(c.codePointAt(0)!)).length;
  return suspicious / codePoints.length > GARBLED_SHARE;
}

/** Judges the page texts of a text layer and proposes field values from them (and from page 1's layout). */
export function readTextLayer(pageTexts: string[], ocrThreshold: number, page1Layout?: PageLayout): PdfTextResult {
  const text = joinPages(pageTexts);
  // A short first page is a cover when later pages hold text; only when none does is the layer unusable.
  const tooShort = pageTexts.every((page) => countNonWhiteSpace(page) < MIN_PAGE_CHARACTERS);
  const garbled = tooShort || looksGarbled(text);
  return {
    text,
    pages: pageTexts.length,
    candidates: garbled ? {} : extractCandidates(text, "pdf", page1Layout),
    needsOcr: garbled || countNonWhiteSpace(text) < ocrThreshold,
  };
}

import type { CandidateMap } from "../store/types";
import { extractCandidates } from "./candidates";
import { countNonWhiteSpace, joinPages } from "./pageText";

export interface PdfTextResult {
  text: string;
  pages: number;
  candidates: CandidateMap;
  needsOcr: boolean;
}

/** The parts of a text-content item that line grouping reads; marked-content entries carry no `str`. */
export type TextContentItem = { str: string; transform: number[] } | { type: string };

const SAME_LINE_DISTANCE = 6;
const MIN_PAGE_CHARACTERS = 30;
const GARBLED_SHARE = 0.08;

/** A line of a page's text with the size of its largest type, in PDF units. */
export interface SizedLine {
  text: string;
  size: number;
}

// The type size of an item: the length of its transform's vertical axis.
function typeSize(transform: number[]): number {
  return Math.hypot(transform[2], transform[3]) || Math.hypot(transform[0], transform[1]);
}

type PendingLine = { y: number; size: number; items: Array<{ text: string; x: number }> };

/**
 * The lines of a page, found by baseline. A new line starts only where no line lies within
 * SAME_LINE_DISTANCE, so baselines stay farther apart than that and each band of that height
 * holds at most one: an item's line is looked up in its band and the two beside it, and a page of
 * many thousand lines costs no more per item than a page of ten.
 */
function lineFinder() {
  const lines: PendingLine[] = [];
  const byBand = new Map<number, { line: PendingLine; order: number }>();
  const band = (y: number) => Math.floor(y / SAME_LINE_DISTANCE);
  return {
    lines,
    /** The earliest line within reach of the baseline, or a new one. */
    lineAt(y: number): PendingLine {
      let found: { line: PendingLine; order: number } | undefined;
      for (let near = band(y) - 1; near <= band(y) + 1; near++) {
        const candidate = byBand.get(near);
        if (candidate && Math.abs(candidate.line.y - y) <= SAME_LINE_DISTANCE && (!found || candidate.order < found.order)) found = candidate;
      }
      if (found) return found.line;
      const line = { y, size: 0, items: [] };
      byBand.set(band(y), { line, order: lines.length });
      lines.push(line);
      return line;
    },
  };
}

/** One page's lines: items sharing a baseline form a line, lines run top to bottom. */
export function textContentToSizedLines(content: { items: TextContentItem[] }): SizedLine[] {
  const { lines, lineAt } = lineFinder();
  for (const item of content.items) {
    if (!("str" in item)) continue;
    const text = item.str.trim();
    if (text === "") continue;
    const size = typeSize(item.transform);
    const line = lineAt(item.transform[5]);
    line.items.push({ text, x: item.transform[4] });
    line.size = Math.max(line.size, size);
  }
  return lines
    .sort((a, b) => b.y - a.y)
    .map((line) => ({
      text: line.items
        .sort((a, b) => a.x - b.x)
        .map((item) => item.text)
        .join(" ")
        .replace(/\s+/g, " ")
        .trim(),
      size: line.size,
    }));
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

/** Judges the page texts of a text layer and proposes field values from them (and page 1's type sizes, line by line). */
export function readTextLayer(pageTexts: string[], ocrThreshold: number, page1TypeSizes?: number[]): PdfTextResult {
  const text = joinPages(pageTexts);
  // A short first page is a cover when later pages hold text; only when none does is the layer unusable.
  const tooShort = pageTexts.every((page) => countNonWhiteSpace(page) < MIN_PAGE_CHARACTERS);
  const garbled = tooShort || looksGarbled(text);
  return {
    text,
    pages: pageTexts.length,
    candidates: garbled ? {} : extractCandidates(text, "pdf", page1TypeSizes),
    needsOcr: garbled || countNonWhiteSpace(text) < ocrThreshold,
  };
}

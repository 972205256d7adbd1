// The title block of a first page by its layout: the lines in the largest type of the page's upper
// part that are not a header, a label or a line of another kind, set one under another.
import { isAuthorLine } from "./authorLine";
import {
  ABSTRACT_HEADING,
  AFFILIATION,
  DATE,
  FORM_LABEL,
  LATIN_ONLY,
  SECTION_OR_CAPTION,
  isLabelLine,
  opensWithSectionWord,
  withoutLeadingLabel,
} from "./lineKinds";
import { KANA_KANJI, isVolumeYearPageLine } from "./lineRules";
import type { LaidLine } from "./pageLayout";
import { isVenueLine } from "./venueLine";

/** Where a title may stand: the upper two thirds of the page (a thesis cover sets it near the middle). */
const UPPER_PART = 0.67;
/** A header or running head stands in the top tenth in type no larger than the body's by this factor. */
const HEADER_BAND = 0.1;
const HEADER_TYPE = 1.3;
/** Type larger than the body's by this factor stands out as a title's. */
const TITLE_TYPE = 1.15;
/** Lines within this share of each other's size are set in one type. */
const SAME_TYPE = 0.08;
/** The lines of one block stand closer than this many type sizes apart. */
const LINE_GAP = 1.2;
const MAX_TITLE_LINES = 4;
const MIN_TITLE_CHARACTERS = 4;
// A line of running text: it ends with a full stop after some length, or holds a Japanese one;
// a title may end with a question or an exclamation.
const SENTENCE = /[。．]|^.{30,}\.$/;
const EMAIL_OR_ADDRESS = /@|https?:|www\.|\bdoi\b/i;

export interface PageSize {
  height: number;
}

/** The body's type size: the size most of the page's characters are set in. */
export function bodySize(lines: LaidLine[]): number {
  const weighted = lines.map((line) => ({ size: line.size, weight: line.text.replace(/\s/g, "").length })).sort((a, b) => a.size - b.size);
  const half = weighted.reduce((sum, line) => sum + line.weight, 0) / 2;
  let seen = 0;
  for (const line of weighted) {
    seen += line.weight;
    if (seen >= half) return line.size;
  }
  return 0;
}

/**
 * A line whose text may be (part of) a title: none of the other kinds of line. A line set in the
 * title's type under it may read as names ("Editable Graphical Abstracts") and still continue it.
 */
export function readsAsTitleText(text: string, inTitleType = false): boolean {
  const compact = text.replace(/\s/g, "");
  return (
    compact.length >= MIN_TITLE_CHARACTERS &&
    (KANA_KANJI.test(text) || /[A-Za-z]{3}/.test(text)) &&
    !ABSTRACT_HEADING.test(text) &&
    !SECTION_OR_CAPTION.test(text) &&
    !opensWithSectionWord(text) &&
    !FORM_LABEL.test(text) &&
    !isLabelLine(text) &&
    !isVenueLine(text) &&
    !isVolumeYearPageLine(text) &&
    !AFFILIATION.test(text) &&
    !DATE.test(text) &&
    !SENTENCE.test(text) &&
    !EMAIL_OR_ADDRESS.test(text) &&
    (inTitleType || !isAuthorLine(text))
  );
}

/** An English line under a Japanese one: the title's translation, not its continuation. */
export function isTranslationOf(line: string, previous: string): boolean {
  return KANA_KANJI.test(previous) && LATIN_ONLY.test(line) && /^[A-Z]/.test(line) && line.trim().split(/\s+/).length >= 3;
}

const ASCII_WORD_END = /[A-Za-z0-9]$/;
const ASCII_WORD_START = /^[A-Za-z0-9]/;

/** Joins lines of one title: Latin words keep a space between them, Japanese text none. */
export function joinTitleLines(lines: string[]): string {
  return lines.reduce((joined, line) =>
    ASCII_WORD_END.test(joined) && ASCII_WORD_START.test(line) && LATIN_ONLY.test(line) ? `${joined} ${line}` : joined + line,
  );
}

/**
 * A line's text as a title line: its leading cells, up to a cell of names, an affiliation or a
 * date set beside the title on the same line; `rest` holds those cells.
 */
export function titleCellsOf(line: LaidLine): { title: string; rest: string[] } {
  const beside = line.cells.findIndex((cell, i) => i > 0 && (AFFILIATION.test(cell) || DATE.test(cell) || isAuthorLine(cell)));
  return beside > 0 ? { title: line.cells.slice(0, beside).join(" "), rest: line.cells.slice(beside) } : { title: line.text, rest: [] };
}

/** Whether two lines are set in one type: their sizes within `sameType` of each other. */
export function inOneType(a: Pick<LaidLine, "size">, b: Pick<LaidLine, "size">, sameType = SAME_TYPE): boolean {
  return Math.abs(a.size - b.size) <= sameType * Math.max(a.size, b.size);
}

/**
 * The first and last index of the title block among the page's lines (in reading order), up to
 * `end`; nothing when no line stands out in larger type than the body's. Sizes measured from an
 * image vary more from line to line: `sameType` is how far two sizes may differ as one type.
 */
export function titleBlock(
  lines: LaidLine[],
  page: PageSize,
  end = lines.length,
  sameType = SAME_TYPE,
): { first: number; last: number } | undefined {
  const body = bodySize(lines);
  const isHeader = (line: LaidLine) => line.top < HEADER_BAND * page.height && line.size < HEADER_TYPE * body;
  const titleText = (i: number) => withoutLeadingLabel(titleCellsOf(lines[i]).title);
  const upper = lines.flatMap((line, i) => (i < end && line.top < UPPER_PART * page.height && !isHeader(line) ? [i] : []));
  // Words in the upper part's largest type may read as names ("Festival Records and Village
  // Finance"); set there, they are a title's, as names are set smaller.
  const titleType = Math.max(0, ...upper.map((i) => lines[i].size));
  const eligible = (i: number) => upper.includes(i) && readsAsTitleText(titleText(i), inOneType(lines[i], { size: titleType }, sameType));
  const candidates = lines.flatMap((_, i) => (eligible(i) ? [i] : []));
  if (candidates.length === 0) return undefined;
  const largest = Math.max(...candidates.map((i) => lines[i].size));
  if (body <= 0 || largest < TITLE_TYPE * body) return undefined;
  const first = candidates.find((i) => lines[i].size >= (1 - sameType) * largest)!;
  let last = first;
  while (last + 1 < end && last - first + 1 < MAX_TITLE_LINES) {
    const previous = lines[last];
    const next = lines[last + 1];
    const gap = next.top - previous.bottom;
    if (!inOneType(lines[first], next, sameType) || gap > LINE_GAP * lines[first].size || !readsAsTitleText(titleCellsOf(next).title, true)) break;
    if (isTranslationOf(next.text, previous.text)) break;
    last++;
    if (titleCellsOf(next).rest.length > 0) break;
  }
  return { first, last };
}

/** Whether the line below a title block stands close under it, in type no larger than the title's. */
export function standsUnder(title: LaidLine, below: LaidLine, body: number): boolean {
  return below.top - title.bottom <= 1.5 * Math.max(below.size, title.size) && below.size <= title.size * (1 + SAME_TYPE) && below.size >= body;
}

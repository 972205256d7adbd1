import { isAuthorLine } from "./authorLine";
import { SENTENCE_END, cleanTitle, collapseWhiteSpace, isVolumeYearPageLine } from "./lineRules";
import type { LaidLine } from "./pageLayout";
import { joinTitleLines, titleBlock } from "./titleBlock";

/** The parts of the OCR engine's block structure that the layout picker reads. */
export interface OcrLine {
  text?: string;
  confidence?: number;
  bbox?: { x0?: number; y0?: number; x1?: number; y1?: number };
}
export interface OcrBlock {
  paragraphs?: Array<{ lines?: OcrLine[] }>;
}

interface LayoutLine {
  text: string;
  confidence: number;
  x0: number;
  x1: number;
  y0: number;
  y1: number;
  index: number;
}

const MAX_TITLES = 5;
const LOWEST_TITLE_TOP = 0.68;
const HEADING_START =
  /^(?:特\s*集|論\s*文|研究ノート|原著|総説|資料|目\s*次|要\s*旨|抄\s*録|Abstract|キーワード|Key\s*words?|はじめに|序論|問題|目的|方法|結果|考察|結論|おわりに)/i;
const NOT_IN_TITLE = /journal|society|\bdoi\b|https?:|copyright|ISSN|受付|受理|大学|研究科|第\s*\d+\s*(?:巻|号|集)|(?:19|20)\d{2}\s*年/i;

// Heights the engine measures vary more than type sizes: lines within a fifth of each other are one type.
const OCR_SAME_TYPE = 0.2;

function recognisedLines(blocks: OcrBlock[]): LayoutLine[] {
  const lines = blocks
    .flatMap((block) => block.paragraphs ?? [])
    .flatMap((paragraph) => paragraph.lines ?? [])
    .map((line) => ({
      text: collapseWhiteSpace(line.text ?? ""),
      confidence: line.confidence ?? 0,
      x0: line.bbox?.x0 ?? 0,
      x1: line.bbox?.x1 ?? 0,
      y0: line.bbox?.y0 ?? 0,
      y1: line.bbox?.y1 ?? 0,
    }))
    .filter((line) => line.text !== "");
  lines.sort((a, b) => a.y0 - b.y0 || a.x0 - b.x0);
  return lines.map((line, index) => ({ ...line, index }));
}

function layoutLines(blocks: OcrBlock[]): LayoutLine[] {
  return recognisedLines(blocks)
    .filter((line) => line.text.length >= 5 && line.text.length <= 100)
    .map((line, index) => ({ ...line, index }));
}

/** A smaller line within a taller line's height: a speck or a note beside it, not a line of its own. */
function besideTaller(line: LayoutLine, lines: LayoutLine[]): boolean {
  const middle = (line.y0 + line.y1) / 2;
  return lines.some((other) => other !== line && heightOf(other) > heightOf(line) && other.y0 < middle && middle < other.y1);
}

/** The title block of the recognised page by the text layer's layout rules, each line's height as its type size. */
function titleBlockText(blocks: OcrBlock[], pageHeight: number): string | undefined {
  const all = recognisedLines(blocks);
  const laid: LaidLine[] = all
    .filter((line) => !besideTaller(line, all))
    .map((line) => ({ text: line.text, size: heightOf(line), top: line.y0, bottom: line.y1, left: line.x0, right: line.x1, cells: [line.text] }));
  const block = titleBlock(laid, { height: pageHeight }, laid.length, OCR_SAME_TYPE);
  if (!block) return undefined;
  const text = cleanTitle(joinTitleLines(laid.slice(block.first, block.last + 1).map((line) => line.text))).trim();
  return text === "" ? undefined : text;
}

const heightOf = (line: LayoutLine) => line.y1 - line.y0;

function medianHeight(lines: LayoutLine[]): number {
  const heights = lines.map(heightOf).filter((height) => height > 3);
  if (heights.length === 0) return 1;
  heights.sort((a, b) => a - b);
  return heights[Math.floor(heights.length / 2)];
}

function mayBeTitle(line: LayoutLine, pageHeight: number): boolean {
  return (
    line.y0 < LOWEST_TITLE_TOP * pageHeight &&
    /[ぁ-んァ-ヶ一-龠A-Za-z]/.test(line.text) &&
    !SENTENCE_END.test(line.text) &&
    !HEADING_START.test(line.text) &&
    !NOT_IN_TITLE.test(line.text)
  );
}

function layoutScore(line: LayoutLine, median: number, pageHeight: number): number {
  const commas = line.text.match(/[、,]/g)?.length ?? 0;
  return (
    (heightOf(line) / median) * 90 +
    Math.max(0, 55 - (line.y0 / pageHeight) * 80) +
    Math.min(line.text.length, 40) +
    0.15 * line.confidence -
    (commas >= 2 ? 45 : 0)
  );
}

function continuesTitle(line: LayoutLine, follower: LayoutLine | undefined, median: number): follower is LayoutLine {
  return (
    follower !== undefined &&
    follower.text.length <= 100 &&
    !SENTENCE_END.test(follower.text) &&
    follower.y0 - line.y1 < 1.5 * median &&
    heightOf(follower) >= 0.72 * heightOf(line) &&
    !isAuthorLine(follower.text) &&
    !isVolumeYearPageLine(follower.text)
  );
}

/**
 * The next line below: the first later line whose top lies below the line's middle. Specks the
 * engine reads beside a large title sort between it and its second line, and are passed over.
 */
function followerOf(line: LayoutLine, lines: LayoutLine[]): LayoutLine | undefined {
  const middle = (line.y0 + line.y1) / 2;
  return lines.slice(line.index + 1).find((other) => other.y0 >= middle);
}

/**
 * Up to five title texts chosen from page 1's recognised lines by type size and position: first
 * the title block as the text layer's rules find it, then single lines and pairs by their scores.
 */
export function pickLayoutTitles(blocks: OcrBlock[] | null | undefined, pageHeight: number): string[] {
  if (!blocks || blocks.length === 0) return [];
  const lines = layoutLines(blocks);
  if (lines.length === 0) return [];
  const median = medianHeight(lines);

  const best = lines
    .filter((line) => mayBeTitle(line, pageHeight))
    .map((line) => ({ line, score: layoutScore(line, median, pageHeight) }))
    .sort((a, b) => b.score - a.score)
    .slice(0, MAX_TITLES)
    .map(({ line }) => line);

  const texts = best.flatMap((line) => {
    const follower = followerOf(line, lines);
    const own = cleanTitle(line.text).trim();
    // A title set on two lines is the whole title far more often than its first line alone.
    const pair = continuesTitle(line, follower, median) ? [cleanTitle(line.text + follower.text).trim(), own] : [own];
    return pair.filter((text, i) => text !== "" && pair.indexOf(text) === i);
  });
  const block = titleBlockText(blocks, pageHeight);
  return [...new Set(block === undefined ? texts : [block, ...texts])].slice(0, MAX_TITLES);
}

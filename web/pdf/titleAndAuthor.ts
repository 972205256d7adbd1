import { isAuthorLine } from "./authorLine";
import { authorBlock, type FoundText } from "./authorBlock";
import {
  ABSTRACT_HEADING,
  AFFILIATION,
  DATE,
  ENDS_WITH_SENTENCE_END,
  FORM_LABEL,
  LATIN_ONLY,
  SECTION_WORD_ALONE,
  STARTS_WITH_DASH,
  TITLE_SECTION_WORD,
  isLabelLine,
  withoutLeadingLabel,
} from "./lineKinds";
import { COMMA, KANA_KANJI, SENTENCE_END, cleanTitle, isVolumeYearPageLine } from "./lineRules";
import type { PageLayout } from "./pageLayout";
import { bodySize, joinTitleLines, standsUnder, titleBlock, titleCellsOf } from "./titleBlock";
import { isVenueLine } from "./venueLine";

export interface TitleAndAuthor {
  title: FoundText;
  author?: FoundText;
}

const WINDOW_WITHOUT_HEADING = 25;
const NOT_IN_TITLE =
  /社会福祉学|journal|society|\bdoi\b|https?:|copyright|ISSN|受付|受理|大学|研究科|E.?mail|ibid|note#|第\s*\d+\s*(?:巻|号|集)|(?:19|20)\d{2}\s*年|\d\s*年度|p\.?\s*\d+/i;
const LABEL_WITH_COLON = /^(?:キーワード|key\s*words?|要旨|抄録|概要|abstract)\s*[：:]/i;
const BRACKETED_LINE = /^[（(][^（）()]*[）)]$/;
const ENDS_WITH_COLON = /[：:]$/;
const MAX_TITLE_LINES = 3;

// A number that opens a section or caption; a number counting something (2 年, 3 つ) opens a phrase.
const NUMBER_OR_CAPTION_START =
  /^(?:第\s*\d+|(?!\d{1,3}(?!\d)\s*(?:年|か月|ヶ月|カ月|回|人|つ|世紀|歳|代|種類|点|週間|時間|倍))\d+|表|図|注|Key)/;
const SECTION_WORD = new RegExp(`^${SECTION_WORD_ALONE}`);
const ANY_YEAR = /(19|20)\d{2}/;
const BODY_HEADING = /^(?:はじめに|序論|問題|目的|方法|結果|考察|結論|おわりに|注|参考文献|引用文献)(?:\s|$|[：:])/i;
const SUBTITLE_ALONE_PENALTY = 60;
// Type larger than 1.2 times the body's stands out; sizes within a tenth of each other are one type.
const LARGE_TYPE = 1.2;
const SAME_TYPE = 0.1;
const LARGEST_TYPE_BONUS = 30;

function isTitleCandidate(line: string): boolean {
  return (
    line.length >= 6 &&
    line.length <= 100 &&
    (KANA_KANJI.test(line) || /[A-Za-z]{4}/.test(line)) &&
    !TITLE_SECTION_WORD.test(line) &&
    !NOT_IN_TITLE.test(line) &&
    !ABSTRACT_HEADING.test(line) &&
    !FORM_LABEL.test(line) &&
    !isVenueLine(line) &&
    !isLabelLine(line) &&
    !isAuthorLine(line)
  );
}

function countOf(text: string, pattern: RegExp): number {
  return text.match(pattern)?.length ?? 0;
}

/** How title-like a line is at the given 0-based position; higher is more title-like. */
export function scoreTitleLine(line: string, position: number): number {
  const length = line.length;
  let score = Math.min(length, 45) + Math.max(0, 70 - 6 * position);
  if (KANA_KANJI.test(line)) score += 35;
  if (/[「『]/.test(line)) score += 20;
  if (NUMBER_OR_CAPTION_START.test(line)) score -= 40;
  if (SECTION_WORD.test(line)) score -= 100;
  if (isVolumeYearPageLine(line)) score -= 100;
  if (ANY_YEAR.test(line)) score -= 15;
  if (SENTENCE_END.test(line)) score -= 80;
  if (BODY_HEADING.test(line)) score -= 120;
  if (countOf(line, COMMA) >= 2) score -= 45;
  if (length > 70) score -= 35;
  if (countOf(line, /\d/g) > 0.2 * length) score -= 35;
  // A line opening with a dash is the subtitle under a title.
  if (STARTS_WITH_DASH.test(line)) score -= SUBTITLE_ALONE_PENALTY;
  return score;
}

/** Page 1's type sizes where the text layer gave them: the body's (the median) and the title lines' largest. */
class TypeSizes {
  private readonly body: number;
  private readonly largest: number;

  constructor(
    private readonly sizes: number[],
    titleLines: number[],
  ) {
    const sorted = [...sizes].sort((a, b) => a - b);
    this.body = sorted[Math.floor(sorted.length / 2)] ?? 0;
    this.largest = Math.max(0, ...titleLines.map((i) => sizes[i]));
  }

  private isLarge(i: number): boolean {
    return this.sizes[i] >= LARGE_TYPE * this.body && this.body > 0;
  }

  /** Set in the largest type of the title lines, when that is larger than the body's. */
  isLargest(i: number): boolean {
    return this.isLarge(i) && this.sizes[i] >= (1 - SAME_TYPE) * this.largest;
  }

  /** Two lines in the same type, larger than the body's. */
  sameLargeType(i: number, j: number): boolean {
    return this.isLarge(i) && this.isLarge(j) && Math.abs(this.sizes[i] - this.sizes[j]) <= SAME_TYPE * Math.max(this.sizes[i], this.sizes[j]);
  }
}

/**
 * Lines set one after another as one title: a head ending in a colon, a wrapped Latin title, or
 * lines in the same large type. An English line under a Japanese title in other type is its translation.
 */
function continuesTitle(line: string, next: string | undefined, sameLargeType: boolean): next is string {
  if (next === undefined || !isTitleCandidate(next) || ENDS_WITH_SENTENCE_END.test(line)) return false;
  if (STARTS_WITH_DASH.test(next) || isVolumeYearPageLine(next) || AFFILIATION.test(next) || DATE.test(next)) return false;
  if (ENDS_WITH_COLON.test(line)) return true;
  return (LATIN_ONLY.test(line) && LATIN_ONLY.test(next)) || sameLargeType;
}

function joinsAsSubtitle(title: string, next: string | undefined): next is string {
  if (next === undefined || next.length > 100) return false;
  if (isVolumeYearPageLine(next) || LABEL_WITH_COLON.test(next) || isAuthorLine(next)) return false;
  if (FORM_LABEL.test(next) || AFFILIATION.test(next) || DATE.test(next) || isVenueLine(next)) return false;
  return (
    STARTS_WITH_DASH.test(next) ||
    (BRACKETED_LINE.test(next) && (KANA_KANJI.test(next) || /[A-Za-z]{4}/.test(next))) ||
    (KANA_KANJI.test(next) && !ENDS_WITH_SENTENCE_END.test(title))
  );
}


/** The lines of the title that starts at the position: the line and the lines that continue it. */
function titleLinesAt(considered: string[], position: number, types: TypeSizes | undefined): string[] {
  const lines = [considered[position]];
  for (let at = position + 1; lines.length < MAX_TITLE_LINES; at++) {
    if (!continuesTitle(considered[at - 1], considered[at], types?.sameLargeType(at - 1, at) ?? false)) break;
    lines.push(considered[at]);
  }
  return lines;
}

/** The title lines the scores choose, from the lines' text (and type sizes where known). */
function scoredTitle(considered: string[], typeSizes: number[] | undefined): { position: number; titleLines: string[] } | undefined {
  const candidates = considered.flatMap((line, position) => (isTitleCandidate(line) ? [position] : []));
  const types = typeSizes ? new TypeSizes(typeSizes, candidates) : undefined;
  const scoreAt = (line: string, position: number) =>
    scoreTitleLine(line, position) + (types?.isLargest(position) ? LARGEST_TYPE_BONUS : 0);

  let best: { position: number; titleLines: string[]; score: number } | undefined;
  for (const position of candidates) {
    const titleLines = titleLinesAt(considered, position, types);
    // A title set on several lines scores as its best line, so that it wins over that line alone.
    const score = Math.max(...titleLines.map((titleLine, i) => scoreAt(titleLine, position + i)));
    if (!best || score > best.score) best = { position, titleLines, score };
  }
  return best;
}

/**
 * The title (with a subtitle joined) and the author lines below it, from page 1's lines; by the
 * page's layout when the text layer gave it, line for line, and else by the lines' text.
 */
export function pickTitleAndAuthor(lines: string[], layout?: PageLayout): TitleAndAuthor | undefined {
  const headingAt = lines.findIndex((line) => ABSTRACT_HEADING.test(line));
  const considered = headingAt > 0 ? lines.slice(0, headingAt) : lines.slice(0, WINDOW_WITHOUT_HEADING);
  const laid = layout?.lines.length === lines.length ? layout : undefined;
  const block = laid && titleBlock(laid.lines, laid, considered.length);
  const blockLines = block && laid.lines.slice(block.first, block.last + 1).map(titleCellsOf);
  const best = blockLines
    ? { position: block.first, titleLines: blockLines.map(({ title }) => title) }
    : scoredTitle(considered, laid?.lines.map((line) => line.size));
  if (!best) return undefined;

  const titleLines = best.titleLines.map((line, i) => (i === 0 ? withoutLeadingLabel(line) : line));
  const nextAt = best.position + titleLines.length;
  const next = considered[nextAt];
  const under = !laid || (next !== undefined && standsUnder(laid.lines[nextAt - 1], laid.lines[nextAt], bodySize(laid.lines)));
  if (under && joinsAsSubtitle(titleLines[titleLines.length - 1], next)) titleLines.push(next);
  const found = joinTitleLines(titleLines);
  const lastTitleLine = best.position + titleLines.length - 1;

  const result: TitleAndAuthor = { title: { value: cleanTitle(found), found } };
  // Names set beside the title on its own line come before any below it.
  const beside = blockLines?.flatMap(({ rest }) => rest) ?? [];
  const author =
    (beside.length > 0 ? authorBlock([beside.join(" ")], 0, [beside]) : undefined) ??
    authorBlock(lines, lastTitleLine + 1, laid?.lines.map((line) => line.cells));
  if (author) result.author = author;
  return result;
}

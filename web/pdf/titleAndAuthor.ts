import { formatAuthorLine, isAuthorLine } from "./authorLine";
import { KANA_KANJI, SENTENCE_END, cleanTitle, isVolumeYearPageLine } from "./lineRules";

export interface FoundText {
  /** The value to propose. */
  value: string;
  /** The text as it stood on the page. */
  found: string;
}

export interface TitleAndAuthor {
  title: FoundText;
  author?: FoundText;
}

const ABSTRACT_HEADING = /^(要\s*旨|抄\s*録|Abstract)\s*[：:]?/i;
const WINDOW_WITHOUT_HEADING = 25;
const TITLE_SECTION_WORD = /^(?:特\s*集|論\s*文|研究ノート|原著|総説|資料|目\s*次|はじめに|キーワード\s*[：:]|key\s*words?\s*[：:])/i;
const NOT_IN_TITLE =
  /社会福祉学|学会|journal|society|doi|https?:|copyright|ISSN|受付|受理|大学|研究科|E.?mail|ibid|note#|abstract|第\s*\d+\s*(?:巻|号|集)|(?:19|20)\d{2}\s*年|p\.?\s*\d+/i;
const LABEL_WITH_COLON = /^(?:キーワード|key\s*words?|要旨|抄録|abstract)\s*[：:]/i;
const STARTS_WITH_DASH = /^[―—–－-]/;
const ENDS_WITH_SENTENCE_END = /[。.!?]$/;
const AUTHOR_SEARCH_LINES = 6;

const NUMBER_OR_CAPTION_START = /^(第?\d+|表|図|注|Key)/;
const SECTION_WORD = /^(?:特\s*集|論\s*文|研究ノート|原著|総説|資料)/;
const ANY_YEAR = /(19|20)\d{2}/;
const BODY_HEADING = /^(?:はじめに|序論|問題|目的|方法|結果|考察|結論|おわりに|注|参考文献|引用文献)(?:\s|$|[：:])/i;

function isTitleCandidate(line: string): boolean {
  return (
    line.length >= 6 &&
    line.length <= 100 &&
    (KANA_KANJI.test(line) || /[A-Za-z]{4}/.test(line)) &&
    !TITLE_SECTION_WORD.test(line) &&
    !NOT_IN_TITLE.test(line)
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
  if (countOf(line, /[、,]/g) >= 2) score -= 45;
  if (length > 70) score -= 35;
  if (countOf(line, /\d/g) > 0.2 * length) score -= 35;
  return score;
}

function joinsAsSubtitle(title: string, next: string | undefined): next is string {
  if (next === undefined || next.length > 100) return false;
  if (isVolumeYearPageLine(next) || LABEL_WITH_COLON.test(next) || isAuthorLine(next)) return false;
  return STARTS_WITH_DASH.test(next) || (KANA_KANJI.test(next) && !ENDS_WITH_SENTENCE_END.test(title));
}

/** The title (with a subtitle joined) and the author line below it, from page 1's lines. */
export function pickTitleAndAuthor(lines: string[]): TitleAndAuthor | undefined {
  const headingAt = lines.findIndex((line) => ABSTRACT_HEADING.test(line));
  const considered = headingAt > 0 ? lines.slice(0, headingAt) : lines.slice(0, WINDOW_WITHOUT_HEADING);

  let best: { position: number; score: number } | undefined;
  considered.forEach((line, position) => {
    if (!isTitleCandidate(line)) return;
    const score = scoreTitleLine(line, position);
    if (!best || score > best.score) best = { position, score };
  });
  if (!best) return undefined;

  const titleLine = considered[best.position];
  const next = considered[best.position + 1];
  const hasSubtitle = joinsAsSubtitle(titleLine, next);
  const found = hasSubtitle ? titleLine + next : titleLine;
  const lastTitleLine = best.position + (hasSubtitle ? 1 : 0);

  const result: TitleAndAuthor = { title: { value: cleanTitle(found), found } };
  const authorLine = lines.slice(lastTitleLine + 1, lastTitleLine + 1 + AUTHOR_SEARCH_LINES).find(isAuthorLine);
  if (authorLine !== undefined) result.author = { value: formatAuthorLine(authorLine), found: authorLine };
  return result;
}

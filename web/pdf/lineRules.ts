// Line-level tests shared by the title, author and layout heuristics. Every pattern here is
// written without the u flag, so \s, \d and the kana/kanji ranges mean exactly what the
// heuristics were tuned for (ASCII digits only, BMP code-unit ranges).

export const KANA_KANJI = /[ぁ-んァ-ヶ一-龠]/;
// Full-width stops and marks end sentences too: many Japanese papers are set with "．" and "，".
export const SENTENCE_END = /[。．.!?！？]/;
export const COMMA = /[、,，]/g;
export const AFFILIATION_MARKS_AT_END = /(?:\s*[*＊※])+\s*$/;

const VOLUME_OR_ISSUE = /第\s*\d+\s*(?:巻|号)/;
const YEAR_WITH_NEN = /(?:19|20)\d{2}\s*年/;
const PAGE_NUMBER = /p{1,2}\.?\s*\[?\d+/i;
const LATIN_VOLUME_OR_NUMBER = /\b(?:Vol|No)\.\s*\d/i;

export function isVolumeYearPageLine(line: string): boolean {
  return VOLUME_OR_ISSUE.test(line) || YEAR_WITH_NEN.test(line) || PAGE_NUMBER.test(line) || LATIN_VOLUME_OR_NUMBER.test(line);
}

/** Drops the spaces a PDF puts between Japanese characters; spaces between Latin words stay. */
export function cleanTitle(text: string): string {
  return text.replace(/\s+(?=[ぁ-んァ-ヶ一-龠」』）])/g, "").replace(/(?<=[ぁ-んァ-ヶ一-龠「『（])\s+/g, "");
}

export function collapseWhiteSpace(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

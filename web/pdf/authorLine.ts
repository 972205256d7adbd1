import { AFFILIATION_MARKS_AT_END } from "./lineRules";

// A family name of one to four kanji, a space, a given name of one to five name characters,
// then affiliation marks or the end of the line.
const NAME_PAIR = /([一-龠々〆ヵヶ]{1,4})\s+([一-龠々〆ヵヶぁ-んァ-ヶ]{1,5})(?=\s*[*＊※]+|$)/g;
const NOT_A_NAME_WORDS = new Set(["要旨", "抄録", "目次", "はじめに", "おわりに", "序論", "結論", "キーワード"]);
const NON_NAME_SIGNS = /[0-9。、：:「」『』（）()―—–-]/;
const NAME_PART = /^[ぁ-んァ-ヶ一-龠々〆ヵヶ]{1,6}$/;
const NAME_CHAR = /^[ぁ-んァ-ヶ一-龠々〆ヵヶ]$/;
const UNSPACED_NAME = /^[一-龠々〆ヵヶぁ-んァ-ヶ]{3,6}$/;
const SPLITTABLE_NAME = /^[ぁ-んァ-ヶ一-龠々〆ヵヶ]{3,4}$/;

function namePairs(line: string): Array<[string, string]> {
  return Array.from(line.matchAll(NAME_PAIR), (m) => [m[1], m[2]]);
}

function withoutTrailingMarks(line: string): string {
  return line.replace(AFFILIATION_MARKS_AT_END, "").trim();
}

/** Whether the line is a line of Japanese author names (kanji and kana only). */
export function isAuthorLine(line: string): boolean {
  if (namePairs(line).length >= 2) return true;
  const name = withoutTrailingMarks(line);
  if (NOT_A_NAME_WORDS.has(name.replace(/\s/g, "")) || NON_NAME_SIGNS.test(name)) return false;
  const parts = name.split(/\s+/);
  if (parts.length === 2) return parts.every((part) => NAME_PART.test(part));
  if (parts.length >= 3 && parts.length <= 6) return parts.every((part) => NAME_CHAR.test(part));
  return parts.length === 1 && UNSPACED_NAME.test(parts[0]);
}

/** The names of an author line as "family given", several joined by "、". */
export function formatAuthorLine(line: string): string {
  const pairs = namePairs(line);
  if (pairs.length >= 2) return pairs.map(([family, given]) => `${family} ${given}`).join("、");
  return splitPersonName(withoutTrailingMarks(line));
}

/** Puts a space after the second character of a three- or four-character name. */
export function splitPersonName(name: string): string {
  const compact = name.replace(/\s/g, "");
  if (SPLITTABLE_NAME.test(compact)) return `${compact.slice(0, 2)} ${compact.slice(2)}`;
  return name.replace(/\s+/g, " ").trim();
}

import { AFFILIATION_MARKS_AT_END } from "./lineRules";

// A family name of one to four kanji, a space, a given name of one to five name characters,
// then affiliation marks or the end of the line.
const NAME_PAIR = /([一-龠々〆ヵヶ]{1,4})\s+([一-龠々〆ヵヶぁ-んァ-ヶ]{1,5})(?=\s*[*＊※]+|$)/g;
const NOT_A_NAME_WORDS = new Set([
  "要旨",
  "抄録",
  "概要",
  "あらまし",
  "目次",
  "はじめに",
  "おわりに",
  "序論",
  "結論",
  "キーワード",
  "氏名",
  "著者",
]);
// A label before the name: 氏名, 著者, a student number, or the student's year in a course.
// A student number stands before the name on some covers without its label (B2TB2512 山田太郎).
const LEADING_LABEL =
  /^(?:(?:氏\s*名|著\s*者(?:\s*名)?|発表者|報告者|執筆者)\s*[：:]?|(?:学籍番号|学生番号)\s*[：:]?\s*[A-Za-z0-9-]{1,20}|\S{0,20}(?:課程|学部|学科|専攻|研究科)\s*\S{1,2}\s*年次?|(?=[A-Za-z0-9-]*\d)[A-Za-z0-9][A-Za-z0-9-]{4,19}(?=\s))\s*/;
// Words of affiliations and roles: a line holding one names an institution or a supervisor, not authors.
const AFFILIATION_WORD =
  /大学|学部|研究科|学科|学類|学群|高専|専攻|研究所|研究室|株式会社|学院|課程|教員|教授|講師|助教|指導|センター|機構|Universit|Institute|College|Department|School|Laborator|Inc\.|Corp/i;
const BRACKETED = /[（(][^（）()]{0,60}[）)]/g;
// A letter or number with a closing bracket after a name marks a footnote (a), b), 1)).
const FOOTNOTE_MARK = /(?<![A-Za-z0-9])(?:[a-z]|\d{1,3})\)/g;
// The presenter's circle before a name.
const MARKS_AT_START = /^[○◯◎●]+/;
// Signs that no name line holds once marks, brackets and separators are taken out.
const NON_NAME_SIGNS = /[。．：:「」『』（）()―—–\/@＠!?！？=＝%％&＆\[\]［］{}]/;
const SEPARATORS = /[，,、・;；]|\band\b/g;
// Affiliation marks after a name: digits, asterisks, daggers and the like.
const MARKS_AT_END = /(?:\d{1,3}|[*＊※∗†‡§¶♯#])+$/;
const JAPANESE_NAME_PART = /^[ぁ-んァ-ヶ一-龠々〆ヵヶ]{1,6}$/;
const NAME_CHAR = /^[ぁ-んァ-ヶ一-龠々〆ヵヶ]$/;
// Names printed one after another without marks: short kanji family names before short given names.
const FAMILY_PART = /^[一-龠々〆ヵヶ]{1,3}$/;
const GIVEN_PART = /^[ぁ-んァ-ヶ一-龠々〆ヵヶ]{1,3}$/;
const UNSPACED_NAME = /^[一-龠々〆ヵヶ]{3,6}$/;
// A Latin name word (accented letters too) or an initial; several initials may run together (A.B.).
const LATIN_NAME_PART = /^[A-Z\u00c0-\u00de](?:[a-z\u00df-\u024f'’-]+|[A-Z\u00c0-\u00de'’-]+|\.)$/;
const INITIALS = /^(?:[A-Z]\.){1,4}$/;
const MAX_LATIN_NAME_WORDS = 3;
const MAX_INITIALS = 4;
const CAPITALS = /^[A-Z\u00c0-\u00de'’-]{2,}$/;
const SPLITTABLE_NAME = /^[ぁ-んァ-ヶ一-龠々〆ヵヶ]{3,4}$/;

function namePairs(line: string): Array<[string, string]> {
  return Array.from(line.matchAll(NAME_PAIR), (m) => [m[1], m[2]]);
}

function withoutTrailingMarks(line: string): string {
  return line.replace(AFFILIATION_MARKS_AT_END, "").trim();
}

/** The names of a line, each a group of words; marks, separators and "and" end a group. */
function nameGroups(line: string): string[][] {
  const groups: string[][] = [[]];
  for (const token of line.replace(SEPARATORS, " | ").split(/\s+/)) {
    const unmarked = token.replace(MARKS_AT_START, "");
    const word = token === "|" ? "" : unmarked.replace(MARKS_AT_END, "");
    if (word !== "") groups[groups.length - 1].push(word);
    if (word !== unmarked && groups[groups.length - 1].length > 0) groups.push([]);
  }
  return groups.filter((group) => group.length > 0);
}

/** A Latin name of up to three words after up to four initials; a name set all in capitals as a name is written. */
function latinName(words: string[]): string[] | undefined {
  const full = words.filter((word) => !INITIALS.test(word) && !/^[A-Z]\.$/.test(word));
  if (words.length < 2 || full.length === 0 || full.length > MAX_LATIN_NAME_WORDS || words.length - full.length > MAX_INITIALS) return undefined;
  const capitals = full.every((word) => CAPITALS.test(word));
  return [words.map((word) => (capitals && CAPITALS.test(word) ? word[0] + word.slice(1).toLowerCase() : word)).join(" ")];
}

/** One group as names: a Japanese name (spaced, unspaced or spaced out), several unmarked pairs, or a Latin name. */
function namesOfGroup(words: string[]): string[] | undefined {
  if (words.every((word) => LATIN_NAME_PART.test(word) || INITIALS.test(word))) return latinName(words);
  if (words.length === 1) return UNSPACED_NAME.test(words[0]) ? [splitPersonName(words[0])] : undefined;
  if (words.length === 2) return words.every((word) => JAPANESE_NAME_PART.test(word)) ? [words.join(" ")] : undefined;
  if (words.every((word) => NAME_CHAR.test(word))) return words.length <= 6 ? [splitPersonName(words.join(""))] : undefined;
  if (words.length % 2 !== 0) return undefined;
  const names: string[] = [];
  for (let i = 0; i < words.length; i += 2) {
    if (!FAMILY_PART.test(words[i]) || !GIVEN_PART.test(words[i + 1])) return undefined;
    names.push(`${words[i]} ${words[i + 1]}`);
  }
  return names;
}

/** The names of an author line, each "family given", or nothing when the line is no author line. */
export function authorNames(line: string): string[] | undefined {
  const pairs = namePairs(line);
  if (pairs.length >= 2) return pairs.map(([family, given]) => `${family} ${given}`);
  // An affiliation or a student number in brackets after a name is left out.
  const unbracketed = line.replace(/\s+/g, " ").trim().replace(LEADING_LABEL, "").replace(BRACKETED, " ").replace(FOOTNOTE_MARK, " ");
  if (unbracketed.trim() === "" || AFFILIATION_WORD.test(unbracketed)) return undefined;
  if (NOT_A_NAME_WORDS.has(withoutTrailingMarks(unbracketed).replace(/\s/g, "")) || NON_NAME_SIGNS.test(unbracketed)) {
    return undefined;
  }
  const groups = nameGroups(unbracketed);
  if (groups.length === 0) return undefined;
  const names: string[] = [];
  for (const group of groups) {
    const found = namesOfGroup(group);
    if (!found) return undefined;
    names.push(...found);
  }
  return names;
}

/** Whether the line is a line of author names, with or without affiliation marks. */
export function isAuthorLine(line: string): boolean {
  return authorNames(line) !== undefined;
}

/** The names of an author line as "family given", several joined by "、". */
export function formatAuthorLine(line: string): string {
  return authorNames(line)?.join("、") ?? splitPersonName(withoutTrailingMarks(line));
}

/** Puts a space after the second character of a three- or four-character name. */
export function splitPersonName(name: string): string {
  const compact = name.replace(/\s/g, "");
  if (SPLITTABLE_NAME.test(compact)) return `${compact.slice(0, 2)} ${compact.slice(2)}`;
  return name.replace(/\s+/g, " ").trim();
}

// The author block under a title: one or more lines of names, each perhaps with its affiliation
// in brackets or in a cell of its own, with affiliation lines between them.
import { authorNames } from "./authorLine";
import { ABSTRACT_HEADING, AFFILIATION, FORM_LABEL, LATIN_ONLY, isLabelLine } from "./lineKinds";
import { KANA_KANJI } from "./lineRules";

export interface FoundText {
  /** The value to propose. */
  value: string;
  /** The text as it stood on the page. */
  found: string;
}

/** How far under the title the first author line may stand. */
const AUTHOR_SEARCH_LINES = 6;
const MAX_AUTHOR_LINES = 8;
const EMAIL = /@|E-?mail/i;
// A line of affiliations led by their marks (∗1 東京大学 ∗2 株式会社山田, 1 University of …).
const MARKED_AFFILIATION = /^(?:[*＊※∗†‡§\d]|[a-z]\))/;

// A form's row: the name's label before it, other labels (a supervisor, a student number) before their values.
const NAME_LABEL = /^(?:氏\s*名|著\s*者(?:\s*名)?|発表者|報告者|執筆者|Name|Authors?)\s*[：:]?$/i;
const LABEL_ONLY = new RegExp(String.raw`${FORM_LABEL.source}(?:\s*氏\s*名)?\s*[：:]?$`, "i");

/**
 * The names of a line that sets a Japanese affiliation before or after them, with only a space
 * between (北斗大学 山田 太郎, 鈴木 花子). The word at the boundary is the institution's; a Latin
 * one ("Tokyo Institute of …") prints its place before that word, so no boundary is told there.
 */
function namesBesideAffiliation(line: string): string[] | undefined {
  const words = line.trim().split(/\s+/);
  const institution = (word: string) => KANA_KANJI.test(word) && AFFILIATION.test(word);
  for (let at = 1; at < words.length; at++) {
    const before = words.slice(0, at).join(" ");
    const after = words.slice(at).join(" ");
    const names = institution(words[at - 1]) ? authorNames(after) : institution(words[at]) ? authorNames(before) : undefined;
    if (names) return names;
  }
  return undefined;
}

/**
 * The names of a line: of the whole line, of its cells when the others hold affiliations or, as
 * on a form, labels and their values, or else of the part beside an affiliation.
 */
function namesOfLine(line: string, cells: string[] | undefined): string[] | undefined {
  if (isLabelLine(line)) return undefined;
  const whole = authorNames(line);
  if (whole) return whole;
  if (!cells || cells.length < 2) return namesBesideAffiliation(line);
  const names: string[] = [];
  for (let i = 0; i < cells.length; i++) {
    const cell = cells[i];
    if (NAME_LABEL.test(cell)) continue;
    if (LABEL_ONLY.test(cell)) i++;
    else if (FORM_LABEL.test(cell)) continue;
    else {
      const found = authorNames(cell);
      if (found) names.push(...found);
      else if (!AFFILIATION.test(cell) && !EMAIL.test(cell)) return namesBesideAffiliation(line);
    }
  }
  return names.length > 0 ? names : namesBesideAffiliation(line);
}

function isAffiliationLine(line: string): boolean {
  return AFFILIATION.test(line) || EMAIL.test(line) || (MARKED_AFFILIATION.test(line) && authorNames(line) === undefined && line.length < 120);
}

const script = (names: string[]) => (names.every((name) => LATIN_ONLY.test(name)) ? "latin" : "japanese");

/**
 * The authors from the lines after the title: the first author line within a few lines, then the
 * author lines after it, past affiliation lines, while they are in the same script (an English
 * version of the names under the Japanese ones is the same authors again).
 */
export function authorBlock(lines: string[], from: number, cellsOf?: string[][]): FoundText | undefined {
  const names: string[] = [];
  const found: string[] = [];
  for (let at = from; at < lines.length && found.length < MAX_AUTHOR_LINES; at++) {
    if ((found.length === 0 && at >= from + AUTHOR_SEARCH_LINES) || ABSTRACT_HEADING.test(lines[at])) break;
    const lineNames = namesOfLine(lines[at], cellsOf?.[at]);
    if (lineNames) {
      if (names.length > 0 && script(lineNames) !== script(names)) break;
      names.push(...lineNames);
      found.push(lines[at]);
    } else if (found.length > 0 && !isAffiliationLine(lines[at])) break;
  }
  return found.length > 0 ? { value: names.join("、"), found: found.join("\n") } : undefined;
}

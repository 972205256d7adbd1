import { addFieldCandidate } from "../store/reference";
import type { CandidateConfidence, CandidateField, CandidateMap, CandidateSource, FieldCandidate } from "../store/types";
import { cleanJournalName } from "./journalName";
import { collapseWhiteSpace } from "./lineRules";
import {
  COLLECTION_BRACKETED_YEAR,
  ISSUE_BRACKETED_YEAR,
  ISSUE_WITHIN_YEAR,
  ISSUE_YEAR,
  VOLUME_ISSUE_YEAR,
} from "./numberingPatterns";
import { splitPages } from "./pageText";
import { pickTitleAndAuthor } from "./titleAndAuthor";

/** Appends a candidate unless its value is empty or already listed for the field. */
export function addCandidate(
  map: CandidateMap,
  field: CandidateField,
  value: string,
  source: CandidateSource,
  confidence: CandidateConfidence,
  page?: number,
  evidence?: string,
): void {
  const candidate: FieldCandidate = {
    value,
    source,
    confidence,
    ...(page === undefined ? {} : { page }),
    ...(evidence === undefined ? {} : { evidence }),
  };
  const next = addFieldCandidate(map, field, candidate);
  if (next !== map) map[field] = next[field];
}

const DOI = /10\.\d{4,9}\/[-._;()/:A-Z0-9]+/i;
const COVER_MARKS = /PAGE_BREAK|NII|Electronic Library Service|Japanese Society for the Study of Social Welfare/i;
const YEAR_AFTER_LABEL = /(?:発行|出版年|Published|Publication)\s*[：:]?\s*((?:19|20)\d{2})/i;
const YEAR_LINE = /^(?:19|20)\d{2}$/;
const YEAR_LINE_SEARCH = 12;
const LATIN_VOLUME = /(?:Vol\.?)\s*(\d+)(?:\s*(?:No\.?)\s*(\d+))?/i;
const RANGE_AFTER_LABEL = /(?:pp?\.?\s*|頁\s*)\[?(\d+)\]?\s*[-–—―−‒]\s*\[?(\d+)\]?/i;
// A number starts after "[" or a non-digit: a start inside a run of digits never gives the first
// match, and trying every one of them made the search quadratic on long runs of digits.
const RANGE_BEFORE_LABEL = /(?:\[|(?<![\d[]))(\d+)\]?\s*[-–—―−‒]\s*\[?(\d+)\]?\s*(?:頁|pages?)/i;
const LONE_PAGE_NUMBER = /^\d{1,4}$/;
const NUMBER_WITH_BRACKETED = /(\d{1,4})\s*[（(]\s*(\d{1,4})\s*[）)]/;
// Blanks before the number stay on its own line: the same first number as letting them run over
// empty lines, without rescanning a run of line breaks from each of them.
const RUNNING_HEAD = /(?:^|\n)[^\S\n]*(\d{1,4})\s*[（(]\s*[『「]/;
const EN_DASH = "–";

interface Confidences {
  base: CandidateConfidence;
  strong: CandidateConfidence;
}

/** The numbering forms of Japanese journals, tried in this order; the first that matches wins. */
const NUMBERING_PATTERNS: Array<{
  pattern: RegExp;
  propose: (m: RegExpExecArray, add: (field: CandidateField, value: string, level: keyof Confidences) => void) => void;
}> = [
  {
    pattern: VOLUME_ISSUE_YEAR,
    propose: (m, add) => {
      add("volume", m[2], "strong");
      add("issue", m[3], "strong");
      add("year", m[4], "strong");
    },
  },
  {
    pattern: ISSUE_WITHIN_YEAR,
    propose: (m, add) => {
      add("issue", m[4] === undefined ? m[3] : `${m[3]}（通号${m[4]}${m[5]}）`, "base");
    },
  },
  {
    pattern: COLLECTION_BRACKETED_YEAR,
    propose: (m, add) => {
      add("volume", m[2], "base");
      add("year", m[3], "base");
    },
  },
  {
    pattern: ISSUE_BRACKETED_YEAR,
    propose: (m, add) => {
      add("issue", m[2], "base");
      add("year", m[3], "base");
    },
  },
  {
    pattern: ISSUE_YEAR,
    propose: (m, add) => {
      add("issue", m[2], "strong");
      add("year", m[3], "strong");
    },
  },
];

// A year in 2019年3号 names the issue, so it is only a weak hint at the year of publication.

function proposeNumbering(map: CandidateMap, head: string, source: CandidateSource, levels: Confidences): void {
  for (const { pattern, propose } of NUMBERING_PATTERNS) {
    const m = pattern.exec(head);
    if (!m) continue;
    const add = (field: CandidateField, value: string, level: keyof Confidences) =>
      addCandidate(map, field, value, source, levels[level], undefined, m[0]);
    add("journal", cleanJournalName(m[1]), "strong");
    propose(m, add);
    if (pattern === ISSUE_WITHIN_YEAR) {
      addCandidate(map, "year", m[2], source, "low", undefined, `${m[2]}年号のため発行年候補として扱います`);
    }
    return;
  }
}

function pageLines(page: string): string[] {
  return page
    .split(/\r?\n/)
    .map(collapseWhiteSpace)
    .filter((line) => line !== "");
}

/** The page numbers a page prints: lone numbers and running feet such as 45（3）. */
function printedNumbers(page: string): Set<number> {
  const numbers = new Set<number>();
  for (const raw of page.split(/\r?\n/)) {
    const line = raw.trim();
    if (LONE_PAGE_NUMBER.test(line)) numbers.add(Number(line));
    const pair = NUMBER_WITH_BRACKETED.exec(raw);
    if (pair) {
      numbers.add(Number(pair[1]));
      numbers.add(Number(pair[2]));
    }
  }
  return numbers;
}

function inferRangeFromPageNumbers(pages: string[]): string | undefined {
  const collections = pages.map(printedNumbers);
  const starts = [...collections[0]].filter((start) => collections.every((numbers, k) => numbers.has(start + k)));
  if (starts.length === 0) return undefined;
  const first = Math.max(...starts);
  return `${first}${EN_DASH}${first + pages.length - 1}`;
}

/** Proposed field values for the text of a PDF, read from its text layer ("pdf") or by OCR ("ocr"). */
export function extractCandidates(text: string, source: CandidateSource): CandidateMap {
  const map: CandidateMap = {};
  const levels: Confidences = source === "pdf" ? { base: "medium", strong: "high" } : { base: "low", strong: "low" };
  const pages = splitPages(text);
  const page1 = pages[0] ?? "";
  const head = pages.slice(0, 3).join("\n");
  const page1Lines = pageLines(page1);

  const doi = DOI.exec(text);
  if (doi) {
    const value = doi[0].replace(/[.,。]$/, "");
    addCandidate(map, "doi", value, source, levels.base, undefined, value);
  }

  proposeNumbering(map, head, source, levels);

  if (!map.year) {
    const labelled = YEAR_AFTER_LABEL.exec(page1)?.[1];
    const year = labelled ?? page1Lines.slice(0, YEAR_LINE_SEARCH).find((line) => YEAR_LINE.test(line));
    if (year !== undefined) addCandidate(map, "year", year, source, levels.base, undefined, year);
  }

  const latin = LATIN_VOLUME.exec(page1);
  if (latin) {
    addCandidate(map, "volume", latin[1], source, levels.base);
    if (latin[2] !== undefined) addCandidate(map, "issue", latin[2], source, levels.base);
  }

  const range = RANGE_AFTER_LABEL.exec(page1) ?? RANGE_BEFORE_LABEL.exec(page1);
  if (range) addCandidate(map, "pages", `${range[1]}${EN_DASH}${range[2]}`, source, levels.base);

  const picked = pickTitleAndAuthor(page1Lines.filter((line) => !COVER_MARKS.test(line)));
  if (picked) {
    addCandidate(map, "title", picked.title.value, source, levels.base, 1, picked.title.found);
    if (picked.author) addCandidate(map, "authors", picked.author.value, source, levels.base, 1, picked.author.found);
  }

  if (source === "pdf" && pages.length > 1) {
    const inferred = inferRangeFromPageNumbers(pages);
    if (inferred) addCandidate(map, "pages", inferred, source, levels.base);
    const runningHead = RUNNING_HEAD.exec(page1);
    if (runningHead) {
      const first = Number(runningHead[1]);
      const evidence = `先頭ページ ${first} とPDF全${pages.length}ページから算出`;
      addCandidate(map, "pages", `${first}${EN_DASH}${first + pages.length - 1}`, source, levels.base, 1, evidence);
    }
  }
  return map;
}

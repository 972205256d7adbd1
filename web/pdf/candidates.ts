import { addFieldCandidate } from "../store/reference";
import type { CandidateConfidence, CandidateField, CandidateMap, CandidateSource, FieldCandidate } from "../store/types";
import { formFieldValues } from "./formFields";
import { cleanJournalName } from "./journalName";
import { collapseWhiteSpace } from "./lineRules";
import {
  COLLECTION_BRACKETED_YEAR,
  ISSUE_BRACKETED_YEAR,
  ISSUE_WITHIN_YEAR,
  ISSUE_YEAR,
  LATIN_HEADER,
  VOLUME_ISSUE,
  VOLUME_ISSUE_BRACKETED_YEAR,
  VOLUME_ISSUE_PAGES_YEAR,
  VOLUME_ISSUE_YEAR,
} from "./numberingPatterns";
import type { PageLayout } from "./pageLayout";
import { splitPages } from "./pageText";
import { reportNumbering } from "./reportHeader";
import { pickTitleAndAuthor } from "./titleAndAuthor";
import { isVenueLine } from "./venueLine";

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
// "p" opens a word of its own: "Group 3-5" prints no pages.
const RANGE_AFTER_LABEL = /(?:(?<![A-Za-z])pp?\.?\s*|頁\s*)\[?(\d+)\]?\s*[-–—―−‒]\s*\[?(\d+)\]?/i;
// A number starts after "[" or a non-digit: a start inside a run of digits never gives the first
// match, and trying every one of them made the search quadratic on long runs of digits.
const RANGE_BEFORE_LABEL = /(?:\[|(?<![\d[]))(\d+)\]?\s*[-–—―−‒]\s*\[?(\d+)\]?\s*(?:頁|pages?)/i;
const LONE_PAGE_NUMBER = /^\d{1,4}$/;
const NUMBER_WITH_BRACKETED = /(\d{1,4})\s*[（(]\s*(\d{1,4})\s*[）)]/;
// Blanks before the number stay on its own line: the same first number as letting them run over
// empty lines, without rescanning a run of line breaks from each of them.
const RUNNING_HEAD = /(?:^|\n)[^\S\n]*(\d{1,4})\s*[（(]\s*[『「]/;
const EN_DASH = "–";
const REFERENCE_HEADING = /^(?:\d{1,2}\s*[.．]?\s*)?(?:参\s*考\s*文\s*献|引\s*用\s*文\s*献|文\s*献|References|Bibliography)$/i;
const DOI_LINE = /^(?:doi|https?:\/\/(?:dx\.)?doi\.org)/i;
const DATE_YEAR =
  /((?:19|20)\d{2})\s*年\s*\d{1,2}\s*月|((?:19|20)\d{2})\s*年度|\b(?:Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|June?|July?|Aug(?:ust)?|Sep(?:t(?:ember)?)?|Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)\.?\s+(?:\d{1,2},?\s+)?((?:19|20)\d{2})\b/;
const RECEIPT_DATE = /受付|受理|採録|Received|Revised|Accepted/i;
const VENUE_SEARCH_LINES = 5;
// Where a page prints its own fields: the head and foot of the first pages, and page 1's front
// matter above the abstract or the first section. Body text and references cite other works.
const HEAD_OR_FOOT_LINES = 4;
const FRONT_MATTER_LINES = 30;
const FRONT_MATTER_END =
  /^(?:要\s*旨|抄\s*録|Abstract|概\s*要(?=\s|[：:]|$)|(?:\d{1,2}\s*[.．]?\s*)?(?:はじめに|序\s*論|序\s*章|緒\s*言|まえがき|Introduction)(?=\s|$)|参\s*考\s*文\s*献|引\s*用\s*文\s*献|References|Bibliography)/i;
// A venue's name is short and no sentence: no full stop, no reading comma, not a word's tail; an
// English name may run to twice a Japanese one's length.
const NOT_A_VENUE_NAME = /[。、！？]|^[a-z]|^(?=.*[ぁ-んァ-ヶ一-龠]).{41,}$|^.{81,}$|^[[［(（]?\d{1,3}[\]］)）.]/;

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
    pattern: VOLUME_ISSUE_BRACKETED_YEAR,
    propose: (m, add) => {
      add("volume", m[2], "strong");
      add("issue", m[3], "strong");
      add("year", m[4], "strong");
    },
  },
  {
    pattern: VOLUME_ISSUE_PAGES_YEAR,
    propose: (m, add) => {
      add("volume", m[2], "strong");
      add("issue", m[3], "strong");
      add("pages", `${m[4]}${EN_DASH}${m[5]}`, "strong");
      add("year", m[6], "strong");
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
  {
    pattern: LATIN_HEADER,
    propose: (m, add) => {
      add("volume", m[2], "strong");
      add("issue", m[3], "strong");
      if (m[4] !== undefined) add("pages", `${m[4]}${EN_DASH}${m[5]}`, "base");
      const year = m[6] ?? m[7];
      if (year !== undefined) add("year", year, "base");
    },
  },
  {
    pattern: VOLUME_ISSUE,
    propose: (m, add) => {
      add("volume", m[2], "strong");
      add("issue", m[3], "strong");
    },
  },
];

function proposeNumbering(map: CandidateMap, head: string, source: CandidateSource, levels: Confidences): void {
  for (const { pattern, propose } of NUMBERING_PATTERNS) {
    const m = pattern.exec(head);
    if (!m || NOT_A_VENUE_NAME.test(cleanJournalName(m[1]))) continue;
    const add = (field: CandidateField, value: string, level: keyof Confidences) =>
      addCandidate(map, field, value, source, levels[level], undefined, m[0]);
    add("journal", cleanJournalName(m[1]), "strong");
    propose(m, add);
    // A year in 2019年3号 names the issue, so it is only a weak hint at the year of publication.
    if (pattern === ISSUE_WITHIN_YEAR) {
      addCandidate(map, "year", m[2], source, "low", undefined, `${m[2]}年号のため発行年候補として扱います`);
    }
    return;
  }
}

/**
 * Where the paper's own DOI stands: page 1's front matter and foot, and DOI lines at the head or
 * foot of pages 2 and 3. A DOI further on belongs to a cited work.
 */
function ownDoiText(pages: string[], page1Fields: string[]): string {
  const running = pages.slice(1, 3).flatMap((page) => {
    const lines = pageLines(page);
    return [lines[0] ?? "", lines[lines.length - 1] ?? ""].filter((line) => DOI_LINE.test(line));
  });
  return [...page1Fields, ...running].join("\n");
}

/** A Western year in a printed date (2015 年 3 月 2 日, March 2021) or an academic year (2025 年度), not a date of receipt. */
function yearOfDate(lines: string[]): string | undefined {
  for (const line of lines) {
    if (RECEIPT_DATE.test(line)) continue;
    const m = DATE_YEAR.exec(line);
    if (m) return m[1] ?? m[2] ?? m[3];
  }
  return undefined;
}

/** The lines where the first pages print their own fields: page 1's front matter, and the head and foot of pages 1 to 3. */
function fieldLines(pages: string[]): { page1: string[]; head: string[] } {
  // A page's foot after a reference heading is the reference list's.
  const lines = pages.slice(0, 3).map((page) => {
    const all = pageLines(page);
    const referencesAt = all.findIndex((line) => REFERENCE_HEADING.test(line));
    return referencesAt >= 0 ? all.slice(0, referencesAt) : all;
  });
  const page1 = lines[0] ?? [];
  const endAt = page1.findIndex((line, i) => i > 0 && FRONT_MATTER_END.test(line));
  const front = page1.slice(0, Math.min(endAt > 0 ? endAt : page1.length, FRONT_MATTER_LINES));
  const feet = lines.map((page, i) => {
    const edges = [...(i === 0 ? [] : page.slice(0, HEAD_OR_FOOT_LINES)), ...page.slice(-HEAD_OR_FOOT_LINES)];
    return [...new Set(edges)].filter((line) => i !== 0 || !front.includes(line));
  });
  const page1Fields = [...front, ...(feet[0] ?? [])];
  return { page1: page1Fields, head: [...page1Fields, ...feet.slice(1).flat()] };
}

function pageLines(page: string): string[] {
  return page
    .split(/\r?\n/)
    .map(collapseWhiteSpace)
    .filter((line) => line !== "");
}

/** The page numbers a page prints at its head or foot: lone numbers and running feet such as 45（3）. */
function printedNumbers(page: string): Set<number> {
  const numbers = new Set<number>();
  const lines = page.split(/\r?\n/).filter((line) => line.trim() !== "");
  const edges = lines.length > 2 * HEAD_OR_FOOT_LINES ? [...lines.slice(0, HEAD_OR_FOOT_LINES), ...lines.slice(-HEAD_OR_FOOT_LINES)] : lines;
  for (const raw of edges) {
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
  // Numbers from 1 are the manuscript's own page numbers, not the pages it was printed on.
  if (first === 1) return undefined;
  return `${first}${EN_DASH}${first + pages.length - 1}`;
}

// Some fonts map kanji to the radicals or compatibility ideographs that look the same (年 as
// U+F98E); the rules and the proposed values need the unified ideographs. Only these are folded:
// full-width digits and letters stay as printed.
const LOOK_ALIKE_IDEOGRAPHS = /[\u2e80-\u2fdf\uf900-\ufaff]/g;

function withUnifiedIdeographs(text: string): string {
  return text.replace(LOOK_ALIKE_IDEOGRAPHS, (c) => c.normalize("NFKC"));
}

/**
 * Proposed field values for the text of a PDF, read from its text layer ("pdf") or by OCR ("ocr").
 * The text layer also gives page 1's layout, line for line, where known.
 */
export function extractCandidates(text: string, source: CandidateSource, page1Layout?: PageLayout): CandidateMap {
  const map: CandidateMap = {};
  const levels: Confidences = source === "pdf" ? { base: "medium", strong: "high" } : { base: "low", strong: "low" };
  const pages = splitPages(withUnifiedIdeographs(text));
  const page1 = pages[0] ?? "";
  const page1Lines = pageLines(page1);
  const fields = fieldLines(pages);
  const head = fields.head.join("\n");
  const page1Fields = fields.page1.join("\n");

  // The layout belongs to the lines only when the text is the text layer's own, line for line.
  const laid = page1Layout?.lines.length === page1Lines.length ? page1Layout : undefined;
  // A form's labelled values (a repository's cover sheet, a summary sheet) say what each field is.
  for (const [field, value, found] of formFieldValues(laid ? laid.lines.map((line) => line.cells) : page1Lines.map((line) => [line]), laid?.lines)) {
    addCandidate(map, field, value, source, levels.strong, 1, found);
  }

  const doi = DOI.exec(ownDoiText(pages, fields.page1));
  if (doi) {
    const value = doi[0].replace(/[.,。]$/, "");
    addCandidate(map, "doi", value, source, levels.base, undefined, value);
  }

  proposeNumbering(map, head, source, levels);
  const report = map.volume || map.issue ? undefined : reportNumbering(fields.head);
  if (report) {
    for (const field of ["journal", "volume", "issue", "year"] as const) {
      const value = report[field];
      if (value !== undefined) addCandidate(map, field, value, source, levels.strong, undefined, report.found);
    }
  }
  if (!map.journal) {
    const venue = page1Lines.slice(0, VENUE_SEARCH_LINES).find(isVenueLine);
    if (venue !== undefined) addCandidate(map, "journal", cleanJournalName(venue), source, levels.base, 1, venue);
  }

  if (!map.year) {
    const labelled = YEAR_AFTER_LABEL.exec(page1Fields)?.[1];
    const year =
      labelled ?? page1Lines.slice(0, YEAR_LINE_SEARCH).find((line) => YEAR_LINE.test(line)) ?? yearOfDate(fields.page1);
    if (year !== undefined) addCandidate(map, "year", year, source, levels.base, undefined, year);
  }

  const latin = report ? null : LATIN_VOLUME.exec(page1Fields);
  if (latin) {
    addCandidate(map, "volume", latin[1], source, levels.base);
    if (latin[2] !== undefined) addCandidate(map, "issue", latin[2], source, levels.base);
  }

  const range = RANGE_AFTER_LABEL.exec(page1Fields) ?? RANGE_BEFORE_LABEL.exec(page1Fields);
  if (range) addCandidate(map, "pages", `${range[1]}${EN_DASH}${range[2]}`, source, levels.base);

  const kept = page1Lines.flatMap((line, i) => (COVER_MARKS.test(line) ? [] : [{ line, laid: laid?.lines[i] }]));
  // A cover sheet's labelled title is the paper's; its largest type names the repository.
  const picked = map.title ? undefined : pickTitleAndAuthor(
    kept.map(({ line }) => line),
    laid && { ...laid, lines: kept.map(({ laid: line }) => line!) },
  );
  if (picked) {
    addCandidate(map, "title", picked.title.value, source, levels.base, 1, picked.title.found);
    if (picked.author) addCandidate(map, "authors", picked.author.value, source, levels.base, 1, picked.author.found);
  }

  if (source === "pdf" && pages.length > 1) {
    const inferred = inferRangeFromPageNumbers(pages);
    if (inferred) addCandidate(map, "pages", inferred, source, levels.base);
    const runningHead = RUNNING_HEAD.exec(page1Fields);
    if (runningHead) {
      const first = Number(runningHead[1]);
      const evidence = `先頭ページ ${first} とPDF全${pages.length}ページから算出`;
      addCandidate(map, "pages", `${first}${EN_DASH}${first + pages.length - 1}`, source, levels.base, 1, evidence);
    }
  }
  return map;
}

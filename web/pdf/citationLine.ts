// A citation as a repository's cover sheet prints it, in the usual shapes:
// 人文科学研究紀要 (2019), 12(2): 45-67 · 人文科学研究紀要. 2019, 12(2), p.45-67 ·
// 人文科学研究紀要 第12巻第2号 pp.45-67 · Journal of X, Vol.12, No.2, pp.45-67 (2019)
import { cleanJournalName } from "./journalName";

export interface Citation {
  journal?: string;
  volume?: string;
  issue?: string;
  pages?: string;
  year?: string;
}

const EN_DASH = "–";
const NUMBERING = [
  /Vol\.?\s*(\d{1,4})\s*[,，]?\s*(?:No\.?\s*(\d{1,4}))?/i,
  /第\s*(\d{1,4})\s*巻\s*(?:第\s*(\d{1,4})\s*号)?/,
  /(?<![\d.])(\d{1,4})\s*[(（]\s*(\d{1,4}(?:[-・]\d{1,4})?)\s*[)）]/,
];
const ISSUE_ONLY = /第\s*(\d{1,4})\s*号/;
const PAGES = /(?:pp?\.?\s*)?(?<!\d)(\d{1,5})\s*[-–—−~～]\s*(\d{1,5})(?!\d)/;
const YEAR = /(?<!\d)((?:19|20)\d{2})(?!\d)/;
// Where the name ends: a bracketed year, or a stop or comma or space before a year or the numbering.
const NAME_END = /\s*[(（]\s*(?:19|20)\d{2}|\s*[.,，、。]\s*(?=(?:19|20)\d{2}|Vol|第|\d)|\s+(?=Vol|第|\d)/i;

export function parseCitation(text: string): Citation {
  const citation: Citation = {};
  const end = NAME_END.exec(text);
  const name = cleanJournalName(end ? text.slice(0, end.index) : "");
  if (name !== "") citation.journal = name;
  let rest = end ? text.slice(end.index) : text;
  const numbering = NUMBERING.map((pattern) => pattern.exec(rest)).find((m) => m !== null && !YEAR.test(m[1]) && !YEAR.test(m[2] ?? ""));
  if (numbering) {
    citation.volume = numbering[1];
    if (numbering[2] !== undefined) citation.issue = numbering[2];
    rest = rest.slice(0, numbering.index) + " " + rest.slice(numbering.index + numbering[0].length);
  } else {
    const issue = ISSUE_ONLY.exec(rest);
    if (issue) citation.issue = issue[1];
  }
  const pages = PAGES.exec(rest.replace(/[(（]\s*(?:19|20)\d{2}[^)）]*[)）]/g, " "));
  if (pages) citation.pages = `${pages[1]}${EN_DASH}${pages[2]}`;
  const year = YEAR.exec(rest);
  if (year) citation.year = year[1];
  return citation;
}

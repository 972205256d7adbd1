// The numbering that research reports and meeting papers print in their header: a report series'
// "Vol.2019-ABC-123 No.4" beside its date (2019/9/30), or a paper number "SIG-ABC-045-06".
import { cleanJournalName } from "./journalName";
import { venueNameAtStart } from "./venueLine";

export interface ReportNumbering {
  journal?: string;
  volume: string;
  issue: string;
  year?: string;
  /** The header text the numbering was read from. */
  found: string;
}

const SERIES_NUMBER = /Vol\.?\s*((?:19|20)\d{2}-[A-Z]{2,10}-[A-Z]?\d{1,4})\s*[,，]?\s*No\.?\s*(\d{1,4})/;
const PAPER_NUMBER = /\b(SIG-[A-Z0-9]{2,10}-[A-Z]?\d{2,4})-(\d{1,3})\b/;
const SLASHED_DATE = /(?<!\d)((?:19|20)\d{2})\/\d{1,2}\/\d{1,2}(?!\d)/;

/** The series name printed before the number on its line, when it reads as one. */
function nameBefore(line: string, at: number): string | undefined {
  const name = venueNameAtStart(cleanJournalName(line.slice(0, at)));
  return name === "" ? undefined : name;
}

/** The report numbering among the header lines, with the series name on the same line and the year of the printed date. */
export function reportNumbering(headLines: string[]): ReportNumbering | undefined {
  for (const line of headLines) {
    const series = SERIES_NUMBER.exec(line);
    const paper = series ? undefined : PAPER_NUMBER.exec(line);
    const m = series ?? paper;
    if (!m) continue;
    const journal = nameBefore(line, m.index);
    const dated = headLines.map((other) => SLASHED_DATE.exec(other)?.[1]).find((year) => year !== undefined);
    // The series volume opens with its year when no date is printed.
    const year = dated ?? series?.[1].slice(0, 4);
    return {
      ...(journal ? { journal } : {}),
      volume: m[1],
      issue: m[2],
      ...(year ? { year } : {}),
      found: line,
    };
  }
  return undefined;
}

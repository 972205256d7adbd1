// A line that names where the paper appears rather than what it is called: a meeting with its
// number ("第 27 回 …シンポジウム"), a meeting of an academic year ("2020年度 …全国大会"), its
// English form ("Proceedings of …", "The 27th … Symposium"), or a line that is only a journal or
// report name ("○○学会研究報告", "○○論文誌", "○○紀要").
const MEETING = /(?:シンポジウム|大会|研究会|講演会|学術集会|会議|フォーラム|ワークショップ|発表会|論文集|予稿集|要旨集|抄録集)/;
// The society's name may stand before the meeting's number (○○学会 第 31 回年次大会).
const NUMBERED_MEETING = new RegExp(String.raw`^(?:\S{0,20}(?:学会|協会|研究会|連盟|委員会)\s*)?第\s*\d{1,4}\s*回\s*\S.{0,60}` + MEETING.source);
const YEAR_MEETING = new RegExp(String.raw`^(?:19|20)\d{2}\s*年度\s*\S.{0,60}` + MEETING.source);
const ENGLISH_MEETING = /^(?:Proceedings of\b|The\s+\d{1,4}(?:st|nd|rd|th)\s.{0,80}(?:Conference|Symposium|Workshop|Meeting)\b)/i;
const JOURNAL_WORD = /(?:学会誌|論文誌|研究報告|研究会資料|技術報告|紀要|論集|年報|論文集|予稿集|要旨集)/;
const JOURNAL_NAME_ONLY = new RegExp(String.raw`^\S.{0,30}${JOURNAL_WORD.source}$`);
const JOURNAL_NAME_FIRST = new RegExp(String.raw`^\S.{0,30}?${JOURNAL_WORD.source}(?=\s|$)`);

export function isVenueLine(line: string): boolean {
  return NUMBERED_MEETING.test(line) || YEAR_MEETING.test(line) || ENGLISH_MEETING.test(line) || JOURNAL_NAME_ONLY.test(line);
}

/** A journal or report name at the head of a header line ("○○学会研究報告 IPSJ SIG Technical Report"). */
export function venueNameAtStart(line: string): string | undefined {
  return isVenueLine(line) ? line : JOURNAL_NAME_FIRST.exec(line)?.[0];
}

// Readers of the free-text description of an NDL Search item ("掲載誌：… 72 2021-12-31 p.234-250").

const citationPrefix = /^掲載誌[：:]\s*/;
// A number may carry a running number ("5(通号 1165)"), kept with it as the issue.
const citationLine =
  /^(.*?)(?:\s+\/\s+.*?\s+編)?\s+(\d+(?:[・･,]\d+)*)(?:\s*[（(]\s*通号\s*(\d+(?:[・･,]\d+)*)\s*[）)])?\s+(?:(?:19|20)\d{2}(?:-\d{1,2}-\d{1,2})?\s+)?p[.．]/i;
const journalAfterPrefix = /掲載誌[：:]\s*([^。]+)/;
const journalCut = /\s*=\s*|\s+\/\s+/;
const trailingYear = /\s+(?:19|20)\d{2}(?:年)?(?:\s|$).*$/;
const serialIssue = /(?:^|\s)(\d+(?:[・･,]\d+)*)\s*[（(]\s*通号\s*([^）)]+)[）)]/;
const plainIssue = /(?:^|\s)(\d+(?:[・･,]\d+)*)\s*号/;
// The last page may be missing ("p.57-"): the range is still open from its first page.
const pageRange = /p[.．\s]*\[?(\d+)\]?\s*[～〜\-–—―]\s*(?:\[?(\d+)\]?)?/i;
const editingBody = /\/\s*([^/]+?)\s*編(?:\s|\d|[（(]|$)/;
const editorSerialIssue = /\/\s*[^/]+?\s*編\s*[（(]\s*通号\s*(\d+)\s*[）)]/;
const volumeMark = /(?:第\s*(\d+)\s*巻|vol\.?\s*(\d+))/i;
const doiPattern = /10\.\d{4,9}\/[-._;()/:A-Z0-9]+/i;

function collapseWhiteSpace(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

/** The text of a piece of HTML, character references decoded; the raw text when it has none. */
export function stripHtml(html: string): string {
  // Most descriptions are plain text; parsing them as a document would give the same text.
  if (!/[<&]/.test(html)) return collapseWhiteSpace(html);
  const body = new DOMParser().parseFromString(html, "text/html").body;
  const text = body?.textContent ?? "";
  return collapseWhiteSpace(text !== "" ? text : html);
}

export interface NdlCitation {
  journal: string;
  issue: string;
}

export function parseNdlCitation(description: string): NdlCitation {
  const line = collapseWhiteSpace(description.replace(citationPrefix, ""));
  const match = citationLine.exec(line);
  if (!match) return { journal: "", issue: "" };
  const [, journal, number, serial] = match;
  return {
    journal: withoutParallelTitle(journal),
    issue: serial === undefined ? number : withRunningNumber(number, serial),
  };
}

/** A journal name less its parallel title (" = English title") and editor statement (" / 編者"). */
function withoutParallelTitle(journal: string): string {
  const cut = journal.split(journalCut)[0].trim();
  return cut !== "" ? cut : journal.trim();
}

export function ndlJournalName(description: string): string {
  const match = journalAfterPrefix.exec(description);
  if (!match) return "";
  return match[1].split(journalCut)[0].replace(trailingYear, "").trim();
}

/** The running number glued to an editing statement ("/ ○○学会 編(通号 12)"), or empty. */
export function ndlEditorSerialIssue(description: string): string {
  return editorSerialIssue.exec(description)?.[1] ?? "";
}

/** An issue number with its running number, written as NDL's issues are cited: "5（通号1165）". */
function withRunningNumber(number: string, serial: string): string {
  return `${number}（通号${serial.trim()}）`;
}

export function ndlIssue(description: string): string {
  const serial = serialIssue.exec(description);
  if (serial) return withRunningNumber(serial[1], serial[2]);
  return plainIssue.exec(description)?.[1] ?? "";
}

export function ndlPageRange(description: string): string {
  const match = pageRange.exec(description);
  if (!match) return "";
  return match[2] === undefined ? match[1] : `${match[1]}–${match[2]}`;
}

/** The body named as editor ("/ 日本社会学会 編"), or empty. */
export function ndlEditingBody(description: string): string {
  return editingBody.exec(description)?.[1].trim() ?? "";
}

export function ndlVolume(description: string): string {
  const match = volumeMark.exec(description);
  return match ? (match[1] ?? match[2]) : "";
}

/** The first DOI among the identifiers, without a trailing sentence mark. */
export function firstDoi(identifiers: readonly string[]): string {
  for (const identifier of identifiers) {
    const match = doiPattern.exec(identifier);
    if (match) return match[0].replace(/[.,;]$/, "");
  }
  return "";
}

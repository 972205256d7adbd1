import type { Author, LookupHit, LookupOptions, Reference } from "../store/types";
import { apiFetch } from "./apiFetch";
import { scoreByDisplayName } from "./hitScore";
import { countFilledFields, normalizeForMatch } from "./matching";
import {
  firstDoi,
  ndlEditingBody,
  ndlEditorSerialIssue,
  ndlIssue,
  ndlJournalName,
  ndlPageRange,
  ndlVolume,
  parseNdlCitation,
  stripHtml,
} from "./ndlDescription";
import { elementText, parseXmlDocument } from "./xmlDocument";

const trailingNumberInParentheses = /\s*[（(]\s*\d+\s*[）)]\s*$/;
const shortTitleSeparator = /\s*[―—–－]\s*|\s+[：:]\s+/;
const fallbackWordBreaks = /[「」『』（）()]/g;
const yearPattern = /(?:19|20)\d{2}/;
const minimumScore = 60;
const maximumHits = 6;

/** Text of the first descendant with this name as written (prefix included), trimmed. */
export function firstTagText(scope: Element, name: string): string {
  const element = scope.getElementsByTagName(name)[0];
  return element ? elementText(element) : "";
}

/** Trimmed, non-empty texts of every descendant with this name, in document order. */
export function allTagTexts(scope: Element, name: string): string[] {
  return Array.from(scope.getElementsByTagName(name), elementText).filter((text) => text !== "");
}

export function ndlShortTitle(title: string): string {
  return title.replace(trailingNumberInParentheses, "").split(shortTitleSeparator)[0].trim();
}

function firstNonEmpty(...texts: string[]): string {
  return texts.find((text) => text !== "") ?? "";
}

// Authority headings end in life dates ("1952-", "1901-1980") and roles ("著", "[編]"); neither is
// part of the name.
const lifeDates = /^(?=.*\d)(?:\d{3,4}\??)?[-‐－](?:\d{3,4}\??)?$/;
const headingRole = /^[[［(（]?(?:著|編|訳|監修|監訳|編著|編集|編訳|共著|共編|校訂|校注|解説|著者|編者|訳者)[\]］)）]?$/;

function isHeadingAddition(word: string): boolean {
  return lifeDates.test(word) || headingRole.test(word);
}

function ndlAuthor(creator: string): Author {
  const words = creator.replace(/\s*[,、]\s*/g, " ").replace(/\s+/g, " ").trim().split(" ");
  while (words.length > 1 && isHeadingAddition(words[words.length - 1])) words.pop();
  const displayName = words.join(" ");
  return { familyName: words[0], givenName: "", displayName };
}

// The RSS author element joins the item's headings with bare commas and ends with one
// ("山田, 太郎, 1950-,鈴木 花子 編,"); the comma inside an inverted name is followed by a space.
const authorElementSeparator = /,(?!\s)/;

/** The item's name headings: its dc:creator elements, else the parts of its RSS author element. */
function creatorHeadings(item: Element): string[] {
  const creators = allTagTexts(item, "dc:creator");
  if (creators.length > 0) return creators;
  return firstTagText(item, "author")
    .split(authorElementSeparator)
    .map((heading) => heading.trim())
    .filter((heading) => heading !== "");
}

/** NDL writes the year where a journal has no volume ("○○ 1971 p.233"): that is no volume or issue. */
function unlessYear(number: string, year: string): string {
  return number === year ? "" : number;
}

export function mapNdlItem(item: Element, entry: Reference): LookupHit {
  const description = stripHtml(firstNonEmpty(firstTagText(item, "dc:description"), firstTagText(item, "description")));
  const authors = creatorHeadings(item)
    .map(ndlAuthor)
    .filter((author) => author.displayName !== "");
  const date = firstNonEmpty(firstTagText(item, "dc:date"), firstTagText(item, "dcterms:issued"));
  const citation = parseNdlCitation(description);
  const identifiers = allTagTexts(item, "dc:identifier");
  const year = yearPattern.exec(date)?.[0] ?? "";
  const issue = firstNonEmpty(ndlEditorSerialIssue(description), citation.issue, ndlIssue(description));
  const fields = {
    title: firstTagText(item, "title"),
    authors,
    year,
    journal: firstNonEmpty(citation.journal, ndlJournalName(description)),
    volume: unlessYear(ndlVolume(description), year),
    issue: unlessYear(issue, year),
    pages: ndlPageRange(description),
    doi: firstDoi(identifiers),
    publisher: firstNonEmpty(ndlEditingBody(description), firstTagText(item, "dc:publisher")),
    url: firstNonEmpty(firstTagText(item, "link"), firstTagText(item, "dc:identifier")),
  };
  const score = scoreByDisplayName(fields, entry, { title: 85, author: 15, year: 5, cap: 100 });
  return { ...fields, ...score, description };
}

function byFilledFieldsDescending(hits: readonly LookupHit[]): LookupHit[] {
  return [...hits].sort((a, b) => countFilledFields(b) - countFilledFields(a));
}

const mergedTextFields = ["title", "year", "journal", "volume", "issue", "pages", "doi", "publisher", "url"] as const;

/** One hit from items describing the same title: the most complete one, its gaps filled by the others. */
export function mergeNdlGroup(group: readonly LookupHit[]): LookupHit {
  const [first, ...others] = byFilledFieldsDescending(group);
  const merged: LookupHit = { ...first, authors: [...first.authors], matchReasons: [...first.matchReasons] };
  for (const hit of others) {
    for (const field of mergedTextFields) {
      if (merged[field] === "") merged[field] = hit[field];
    }
    if (merged.authors.length === 0) merged.authors = [...hit.authors];
    merged.matchScore = Math.max(merged.matchScore, hit.matchScore);
    for (const reason of hit.matchReasons) {
      if (!merged.matchReasons.includes(reason)) merged.matchReasons.push(reason);
    }
  }
  return merged;
}

function groupByTitle(hits: readonly LookupHit[]): LookupHit[][] {
  const groups = new Map<string, LookupHit[]>();
  for (const hit of hits) {
    const key = normalizeForMatch(hit.title);
    if (key === "") continue;
    const group = groups.get(key);
    if (group) group.push(hit);
    else groups.set(key, [hit]);
  }
  return [...groups.values()];
}

async function fetchNdlItems(query: URLSearchParams): Promise<Element[]> {
  const response = await apiFetch(`/api/ndl?${query.toString()}`);
  if (!response.ok) throw new Error("国立国会図書館の文献検索へ接続できません");
  const document = parseXmlDocument(await response.text());
  if (!document) throw new Error("国立国会図書館の検索結果を解析できません");
  return Array.from(document.getElementsByTagName("item"));
}

/** The last resort: up to five words of the short title against the institutional repositories. */
async function fetchFallbackItems(title: string): Promise<Element[]> {
  const shortTitle = ndlShortTitle(title);
  const words = shortTitle
    .replace(fallbackWordBreaks, " ")
    .split(/\s+/)
    .filter((word) => word.length >= 2)
    .slice(0, 5);
  const query = new URLSearchParams([
    ["any", words.length > 0 ? words.join(" ") : shortTitle],
    ["dpid", "irdb"],
    ["cnt", "30"],
  ]);
  const response = await apiFetch(`/api/ndl?${query.toString()}`);
  if (!response.ok) return [];
  const document = parseXmlDocument(await response.text());
  return document ? Array.from(document.getElementsByTagName("item")) : [];
}

export function ndlTitleForms(title: string, options: LookupOptions = {}): string[] {
  const whole = title.trim();
  if (whole === "") return [];
  const shortTitle = ndlShortTitle(whole);
  const forms = shortTitle === "" || shortTitle === whole ? [whole] : [whole, shortTitle];
  return options.fast ? forms.slice(0, 1) : forms;
}

export async function searchNdl(entry: Reference, options: LookupOptions = {}): Promise<LookupHit[]> {
  const forms = ndlTitleForms(entry.title, options);
  if (forms.length === 0) return [];
  let items: Element[] = [];
  for (const form of forms) {
    items = await fetchNdlItems(new URLSearchParams([["title", form], ["cnt", "20"]]));
    if (items.length > 0) break;
  }
  if (items.length === 0 && !options.fast) items = await fetchFallbackItems(forms[0]);
  const merged = groupByTitle(items.map((item) => mapNdlItem(item, entry))).map(mergeNdlGroup);
  return merged
    .filter((hit) => hit.matchScore >= minimumScore)
    .sort((a, b) => b.matchScore - a.matchScore || countFilledFields(b) - countFilledFields(a))
    .slice(0, maximumHits);
}

import type { LookupHit, LookupOptions, Reference } from "../store/types";
import { apiFetch } from "./apiFetch";
import { byScoreDescending, withoutRepeats } from "./hitList";
import { authorFromNameText, firstAuthorDisplayName, scoreByDisplayName } from "./hitScore";
import { elementText, parseXmlDocument } from "./xmlDocument";

const titleSeparator = /\s*(?:─{2,}|—{2,}|―{2,}|[:：])\s*/;
const minimumTitleFormLength = 6;
const minimumScore = 50;
const maximumHits = 5;

// Role marks J-STAGE leaves after a name: "山田 太郎:訳", "山田 太郎（訳）", "山田太郎編", "J. Smith, transl.".
const roleMarkAfterName = new RegExp(
  [
    String.raw`(?:\s*[:：]\s*|\s+)(?:監訳|編訳|訳|編)$`,
    String.raw`\s*[（(]\s*(?:監訳|編訳|訳|編)\s*[）)]$`,
    String.raw`(?:監訳|編)$`,
    String.raw`\s*,\s*(?:transl?|eds?)\.?$`,
    String.raw`\s*[（(]\s*(?:transl?|eds?)\.?\s*[）)]$`,
  ].join("|"),
  "i",
);

function withoutRoleMarks(name: string): string {
  let rest = name;
  while (roleMarkAfterName.test(rest)) rest = rest.replace(roleMarkAfterName, "").trim();
  return rest;
}

/** J-STAGE writes "0" for an article that has no issue. */
function jstageIssue(entryElement: Element): string {
  const number = xmlFieldText(entryElement, "number");
  return /^0+$/.test(number) ? "" : number;
}

/** Whether the element sits at the end of the chain of local names, each the parent of the next. */
function matchesPath(element: Element, names: readonly string[]): boolean {
  let current: Element | null = element;
  for (let i = names.length - 1; i >= 0; i--) {
    if (!current || current.localName !== names[i]) return false;
    current = current.parentElement;
  }
  return true;
}

function elementsAtPath(scope: Element, path: string): Element[] {
  const names = path.split(" > ");
  const candidates = Array.from(scope.getElementsByTagNameNS("*", names[names.length - 1]));
  return candidates.filter((element) => matchesPath(element, names));
}

/**
 * Text of the first descendant matching a local name or a "parent > child" path, whatever the
 * namespace prefixes; empty when none matches.
 */
export function xmlFieldText(scope: Element, path: string): string {
  const [first] = elementsAtPath(scope, path);
  return first ? elementText(first) : "";
}

function firstFieldText(scope: Element, paths: readonly string[]): string {
  for (const path of paths) {
    const text = xmlFieldText(scope, path);
    if (text !== "") return text;
  }
  return "";
}

export function jstageTitleForms(title: string, options: LookupOptions = {}): string[] {
  const whole = title.trim();
  const cut = whole.split(titleSeparator)[0].trim();
  const forms = (cut === whole ? [whole] : [whole, cut]).filter((form) => form.length >= minimumTitleFormLength);
  return options.fast ? forms.slice(0, 1) : forms;
}

export async function fetchJstageEntries(text: string, author: string): Promise<Element[]> {
  const query = new URLSearchParams([
    ["service", "3"],
    ["system", "1"],
    ["article", text],
    ["count", "20"],
  ]);
  if (author !== "") query.append("author", author);
  const response = await apiFetch(`/api/jstage?${query.toString()}`);
  if (!response.ok) throw new Error("J-STAGEへ接続できません");
  const document = parseXmlDocument(await response.text());
  if (!document) throw new Error("J-STAGEの応答を読み取れません");
  return Array.from(document.getElementsByTagNameNS("*", "entry"));
}

function jstagePages(entryElement: Element): string {
  const start = xmlFieldText(entryElement, "startingPage");
  const end = xmlFieldText(entryElement, "endingPage");
  return start !== "" && end !== "" ? `${start}–${end}` : start;
}

export function mapJstageEntry(entryElement: Element, entry: Reference): LookupHit {
  const authors = elementsAtPath(entryElement, "author > ja > name")
    .map((element) => withoutRoleMarks(elementText(element)))
    .filter((name) => name !== "")
    .map(authorFromNameText);
  const fields = {
    title: firstFieldText(entryElement, ["article_title > ja", "article_title > en", "title"]),
    authors,
    year: xmlFieldText(entryElement, "pubyear"),
    journal: firstFieldText(entryElement, ["material_title > ja", "material_title > en"]),
    volume: xmlFieldText(entryElement, "volume"),
    issue: jstageIssue(entryElement),
    pages: jstagePages(entryElement),
    doi: xmlFieldText(entryElement, "doi"),
    publisher: "",
    url: firstFieldText(entryElement, ["article_link > ja", "id"]),
  };
  const score = scoreByDisplayName(fields, entry, { title: 80, author: 10, year: 10 });
  return { ...fields, ...score };
}

/** Searches by the whole title, then by its part before a separator, until a usable hit appears. */
export async function searchJstage(entry: Reference, options: LookupOptions = {}): Promise<LookupHit[]> {
  const author = firstAuthorDisplayName(entry.authors);
  const collected: LookupHit[] = [];
  for (const form of jstageTitleForms(entry.title, options)) {
    const entries = await fetchJstageEntries(form, author);
    collected.push(...entries.map((element) => mapJstageEntry(element, entry)));
    if (collected.some((hit) => hit.matchScore >= minimumScore)) break;
  }
  const usable = collected.filter((hit) => hit.matchScore >= minimumScore);
  return withoutRepeats(byScoreDescending(usable), "url").slice(0, maximumHits);
}

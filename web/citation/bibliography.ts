import type { BibliographySortOrder, CitationTemplate, Reference } from "../store/types";
import { renderCitation } from "./render";
import { defaultTemplateOfKind } from "./templates";

/** The seven one-time orders, in the order they are offered, with their labels. */
export const bibliographySortOrders: ReadonlyArray<readonly [BibliographySortOrder, string]> = [
  ["authorJa", "著者名の五十音順（日本語向け）"],
  ["authorAbc", "著者名のABC順（欧文向け）"],
  ["library", "文献ライブラリ順"],
  ["yearAsc", "発行年が古い順"],
  ["yearDesc", "発行年が新しい順"],
  ["titleJa", "タイトルの五十音順（日本語向け）"],
  ["titleAbc", "タイトルのABC順（欧文向け）"],
];

const japaneseCollator = new Intl.Collator("ja", { numeric: true, sensitivity: "base" });
const englishCollator = new Intl.Collator("en", { numeric: true, sensitivity: "base" });
// As `localeCompare(other, "ja")` compares.
const initialOrderCollator = new Intl.Collator("ja");

function authorKey(reference: Reference): string {
  const first = reference.authors[0];
  return first?.familyName || first?.displayName || reference.title;
}

const decimalNumber = /^[+-]?(?:\d+\.?\d*|\.\d+)$/;

/** The year as a decimal number; empty counts as 0, and NaN (unreadable) ties with everything. */
function yearNumber(reference: Reference): number {
  const text = reference.year.trim();
  if (text === "") return 0;
  return decimalNumber.test(text) ? Number(text) : Number.NaN;
}

function compareYears(a: Reference, b: Reference): number {
  const difference = yearNumber(a) - yearNumber(b);
  return Number.isNaN(difference) ? 0 : difference;
}

type Comparison = (a: Reference, b: Reference) => number;

function byAuthor(collator: Intl.Collator): Comparison {
  return (a, b) => collator.compare(authorKey(a), authorKey(b)) || compareYears(a, b);
}

function comparisonFor(sortOrder: BibliographySortOrder, references: readonly Reference[]): Comparison {
  switch (sortOrder) {
    case "authorJa":
      return byAuthor(japaneseCollator);
    case "authorAbc":
      return byAuthor(englishCollator);
    case "library": {
      const position = new Map(references.map((reference, index) => [reference.id, index]));
      return (a, b) => (position.get(a.id) ?? 0) - (position.get(b.id) ?? 0);
    }
    case "yearAsc":
      return compareYears;
    case "yearDesc":
      return (a, b) => compareYears(b, a);
    case "titleJa":
      return (a, b) => japaneseCollator.compare(a.title, b.title);
    case "titleAbc":
      return (a, b) => englishCollator.compare(a.title, b.title);
  }
}

/** Ids of the selected entries, by author key with the default "ja" comparison; ties keep library order. */
export function initialBibliographyOrder(references: readonly Reference[]): string[] {
  // One collator and each key worked out once: the list is built whenever the library screen opens.
  return references
    .filter((reference) => reference.citeSelected)
    .map((reference) => ({ id: reference.id, key: authorKey(reference) }))
    .sort((a, b) => initialOrderCollator.compare(a.key, b.key))
    .map((entry) => entry.id);
}

/** The selected entries by id, in library order: built once per selection and shared by the two below. */
export function selectionById(references: readonly Reference[]): Map<string, Reference> {
  const selection = new Map<string, Reference>();
  for (const reference of references) if (reference.citeSelected) selection.set(reference.id, reference);
  return selection;
}

/** The reference list: entries named by the order that are selected, in the order's sequence. */
export function listEntries(order: readonly string[], selection: ReadonlyMap<string, Reference>): Reference[] {
  const entries: Reference[] = [];
  for (const id of order) {
    const reference = selection.get(id);
    if (reference) entries.push(reference);
  }
  return entries;
}

/** The new order after a one-time stable sort of the current list. */
export function sortBibliography(
  order: readonly string[],
  references: readonly Reference[],
  sortOrder: BibliographySortOrder,
): string[] {
  return listEntries(order, selectionById(references))
    .sort(comparisonFor(sortOrder, references))
    .map((reference) => reference.id);
}

/** One line per entry, formatted by the default bibliography template. */
export function formatBibliography(entries: readonly Reference[], templates: readonly CitationTemplate[]): string[] {
  const body = defaultTemplateOfKind(templates, "bibliography")?.body ?? "";
  return entries.map((entry) => renderCitation(body, entry));
}

/** The text copied for a reference list: its lines joined by line feeds. */
export function bibliographyText(entries: readonly Reference[], templates: readonly CitationTemplate[]): string {
  return formatBibliography(entries, templates).join("\n");
}

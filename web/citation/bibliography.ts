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
// Orders as `localeCompare(other, "ja")` does, without building a collator for every comparison.
const defaultJapaneseCollator = new Intl.Collator("ja");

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
  return references
    .filter((reference) => reference.citeSelected)
    .sort((a, b) => defaultJapaneseCollator.compare(authorKey(a), authorKey(b)))
    .map((reference) => reference.id);
}

/**
 * The order kept in step with the selection: ids that still name selected entries, in their order,
 * then newly selected entries in library order. Entries that are not selected are ignored.
 */
export function syncBibliographyOrder(order: readonly string[], selected: readonly Reference[]): string[] {
  const selectedIds = new Set(selected.filter((reference) => reference.citeSelected).map((reference) => reference.id));
  const kept = order.filter((id) => selectedIds.has(id));
  const keptIds = new Set(kept);
  const added = [...selectedIds].filter((id) => !keptIds.has(id));
  return [...kept, ...added];
}

/** The reference list: entries named by the order that exist and are selected, in the order's sequence. */
export function listEntries(order: readonly string[], references: readonly Reference[]): Reference[] {
  // Plain loops: this runs on every edit of a list that may name tens of thousands of entries.
  const byId = new Map<string, Reference>();
  for (const reference of references) byId.set(reference.id, reference);
  const entries: Reference[] = [];
  for (const id of order) {
    const reference = byId.get(id);
    if (reference?.citeSelected) entries.push(reference);
  }
  return entries;
}

/** The new order after a one-time stable sort of the current list. */
export function sortBibliography(
  order: readonly string[],
  references: readonly Reference[],
  sortOrder: BibliographySortOrder,
): string[] {
  return listEntries(order, references)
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

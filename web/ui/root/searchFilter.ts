import type { Reference } from "../../store/types";

// Records are replaced, never changed, so a record's text holds for as long as the record lives.
const searchableTexts = new WeakMap<Reference, string>();

function searchableText(reference: Reference): string {
  let text = searchableTexts.get(reference);
  if (text === undefined) {
    text = joinedSearchableText(reference);
    searchableTexts.set(reference, text);
  }
  return text;
}

function joinedSearchableText(reference: Reference): string {
  return [
    reference.title,
    reference.authors.map((author) => author.displayName).join(" "),
    reference.year,
    reference.journal,
    reference.memo,
    reference.tags.join(" "),
    reference.url,
  ]
    .join(" ")
    .toLowerCase();
}

/** The entries, in library order, whose searchable text contains the query as typed, ignoring case. */
export function filterReferences(references: Reference[], query: string): Reference[] {
  if (query === "") return references;
  const needle = query.toLowerCase();
  return references.filter((reference) => searchableText(reference).includes(needle));
}

import type { Reference } from "../../store/types";

function searchableText(reference: Reference): string {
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

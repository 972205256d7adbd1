import { normalizeForMatch } from "../store/comparisonForm";
import type { LookupHit } from "../store/types";

export { normalizeForMatch };

/** Sørensen–Dice coefficient over UTF-16 code-unit bigrams, counted as a multiset. */
export function bigramSimilarity(first: string, second: string): number {
  if (first === "" || second === "") return 0;
  if (first === second) return 1;
  if (first.length < 2 || second.length < 2) return 0;
  const counts = new Map<string, number>();
  for (let i = 0; i + 1 < first.length; i++) {
    const bigram = first.slice(i, i + 2);
    counts.set(bigram, (counts.get(bigram) ?? 0) + 1);
  }
  let matches = 0;
  for (let i = 0; i + 1 < second.length; i++) {
    const bigram = second.slice(i, i + 2);
    const count = counts.get(bigram) ?? 0;
    if (count > 0) {
      matches++;
      counts.set(bigram, count - 1);
    }
  }
  return (2 * matches) / (first.length + second.length - 2);
}

const doiResolverPrefix = /^https?:\/\/(?:dx\.)?doi\.org\//;

/** Comparison form of a DOI: trimmed, lower case, without a resolver link in front. */
export function normalizeDoi(doi: string | null | undefined): string {
  return (doi ?? "").trim().toLowerCase().replace(doiResolverPrefix, "");
}

/** How complete a hit is; the tie-break after the match score. */
export function countFilledFields(hit: LookupHit): number {
  const filled = [
    hit.title !== "",
    hit.authors.length > 0,
    hit.year !== "",
    hit.journal !== "",
    hit.volume !== "",
    hit.issue !== "",
    hit.pages !== "",
    hit.doi !== "",
    hit.publisher !== "",
  ];
  return filled.filter(Boolean).length;
}

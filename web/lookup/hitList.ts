import type { LookupHit } from "../store/types";

/** Stable ordering by score, best first. */
export function byScoreDescending<T extends { matchScore: number }>(hits: readonly T[]): T[] {
  return [...hits].sort((a, b) => b.matchScore - a.matchScore);
}

/**
 * Walks the hits in order and keeps the first of each repeat: a hit with a DOI repeats a kept hit
 * with the same DOI text; a hit without one repeats any kept hit with the same value of `otherKey`.
 */
export function withoutRepeats(hits: readonly LookupHit[], otherKey: "url" | "title"): LookupHit[] {
  const dois = new Set<string>();
  const others = new Set<string>();
  const kept: LookupHit[] = [];
  for (const hit of hits) {
    if (hit.doi !== "" ? dois.has(hit.doi) : others.has(hit[otherKey])) continue;
    kept.push(hit);
    if (hit.doi !== "") dois.add(hit.doi);
    others.add(hit[otherKey]);
  }
  return kept;
}

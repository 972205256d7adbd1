import type { Author, Reference } from "../store/types";
import { bigramSimilarity, normalizeForMatch } from "./matching";

/** How much each kind of agreement adds to a client's match score. */
export interface ScoreWeights {
  title: number;
  author: number;
  year: number;
  /** Only clients that compare journal titles give this. */
  journal?: number;
  cap?: number;
}

/** What a client found when comparing one hit with the entry. */
export interface HitComparison {
  titleSimilarity: number;
  authorMatch: boolean;
  yearMatch: boolean;
  journalSimilarity?: number;
}

export interface HitScore {
  matchScore: number;
  matchReasons: string[];
}

const journalMatchThreshold = 0.7;
const titleSimilarThreshold = 0.7;

export function titleSimilarity(hitTitle: string, entryTitle: string): number {
  return bigramSimilarity(normalizeForMatch(hitTitle), normalizeForMatch(entryTitle));
}

/** Substring containment either way, in comparison form; empty names never match. */
export function authorNamesMatch(entryName: string, hitNames: readonly string[]): boolean {
  const wanted = normalizeForMatch(entryName);
  if (wanted === "") return false;
  return hitNames.some((name) => {
    const candidate = normalizeForMatch(name);
    return candidate !== "" && (candidate.includes(wanted) || wanted.includes(candidate));
  });
}

/** The year is compared as written: "2020" and "２０２０" differ. */
export function yearsMatch(entryYear: string, hitYear: string): boolean {
  return entryYear !== "" && entryYear === hitYear;
}

export function firstAuthorDisplayName(authors: readonly Author[]): string {
  return authors[0]?.displayName ?? "";
}

function titleReason(similarity: number): string | undefined {
  if (similarity === 1) return "タイトル完全一致";
  if (similarity >= titleSimilarThreshold) return `タイトル類似 ${Math.round(similarity * 100)}%`;
  return undefined;
}

export function scoreHit(comparison: HitComparison, weights: ScoreWeights): HitScore {
  const journalSimilarity = comparison.journalSimilarity ?? 0;
  let sum = weights.title * comparison.titleSimilarity;
  if (comparison.authorMatch) sum += weights.author;
  if (comparison.yearMatch) sum += weights.year;
  if (weights.journal !== undefined) sum += weights.journal * journalSimilarity;
  const rounded = Math.round(sum);
  const matchScore = weights.cap === undefined ? rounded : Math.min(weights.cap, rounded);

  const matchReasons: string[] = [];
  const title = titleReason(comparison.titleSimilarity);
  if (title) matchReasons.push(title);
  if (comparison.authorMatch) matchReasons.push("著者一致");
  if (comparison.yearMatch) matchReasons.push("発行年一致");
  if (weights.journal !== undefined && journalSimilarity >= journalMatchThreshold) matchReasons.push("誌名一致");
  return { matchScore, matchReasons };
}

/** An author known only by one name text, as CiNii Research and J-STAGE give it. */
export function authorFromNameText(name: string): Author {
  return { familyName: name.replace(/\s/g, ""), givenName: "", displayName: name };
}

/**
 * Score of a hit whose authors are compared by display name, as CiNii Research, J-STAGE and
 * NDL Search do.
 */
export function scoreByDisplayName(
  fields: { title: string; authors: readonly Author[]; year: string },
  entry: Reference,
  weights: ScoreWeights,
): HitScore {
  return scoreHit(
    {
      titleSimilarity: titleSimilarity(fields.title, entry.title),
      authorMatch: authorNamesMatch(
        firstAuthorDisplayName(entry.authors),
        fields.authors.map((author) => author.displayName),
      ),
      yearMatch: yearsMatch(entry.year, fields.year),
    },
    weights,
  );
}

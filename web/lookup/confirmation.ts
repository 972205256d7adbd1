import type { LookupHit, Reference } from "../store/types";
import { normalizeForMatch } from "./matching";

const strongSimilarTitle = /^タイトル類似 (?:9\d|100)%$/;
const strongMinimumScore = 90;
const acceptableMinimumScore = 55;
const minimumPrefixLength = 6;
const minimumPrefixShare = 0.35;
const comparedFields = ["year", "journal", "volume", "issue", "pages"] as const;
const minimumEqualFields = 3;

function isStrongTitleReason(reason: string): boolean {
  return reason === "タイトル完全一致" || strongSimilarTitle.test(reason);
}

export function isStrongHit(hit: LookupHit): boolean {
  return hit.matchScore >= strongMinimumScore && hit.matchReasons.some(isStrongTitleReason);
}

/** One title, in comparison form, begins the other and covers enough of it. */
function titlesSharePrefix(entryTitle: string, hitTitle: string): boolean {
  const entryForm = normalizeForMatch(entryTitle);
  const hitForm = normalizeForMatch(hitTitle);
  const [shorter, longer] = entryForm.length <= hitForm.length ? [entryForm, hitForm] : [hitForm, entryForm];
  return (
    shorter.length >= minimumPrefixLength &&
    longer.startsWith(shorter) &&
    shorter.length / longer.length >= minimumPrefixShare
  );
}

function equalFieldCount(entry: Reference, hit: LookupHit): number {
  return comparedFields.filter((field) => {
    const entryForm = normalizeForMatch(entry[field]);
    return entryForm !== "" && entryForm === normalizeForMatch(hit[field]);
  }).length;
}

/** A weaker hit that still agrees with the entry on title, several fields and the author. */
export function isAcceptableHit(entry: Reference, hit: LookupHit): boolean {
  return (
    hit.matchScore >= acceptableMinimumScore &&
    titlesSharePrefix(entry.title, hit.title) &&
    equalFieldCount(entry, hit) >= minimumEqualFields &&
    (hit.matchReasons.includes("著者一致") || entry.authors.length === 0)
  );
}

/** Whether the hit may confirm the entry without the user's review. */
export function confirmsEntry(entry: Reference, hit: LookupHit): boolean {
  return isStrongHit(hit) || isAcceptableHit(entry, hit);
}

/** The fields a hit writes into an entry. */
export type HitFieldPatch = Pick<
  Reference,
  "title" | "authors" | "year" | "journal" | "volume" | "issue" | "pages" | "doi" | "publisher" | "url"
>;

/** The hit's non-empty values over the entry's; the entry's values where the hit has none. */
export function mergeHitFields(hit: LookupHit, entry: Reference): HitFieldPatch {
  const take = (field: Exclude<keyof HitFieldPatch, "authors">) => (hit[field] !== "" ? hit[field] : entry[field]);
  return {
    title: take("title"),
    authors: hit.authors.length > 0 ? hit.authors : entry.authors,
    year: take("year"),
    journal: take("journal"),
    volume: take("volume"),
    issue: take("issue"),
    pages: take("pages"),
    doi: take("doi"),
    publisher: take("publisher"),
    url: take("url"),
  };
}

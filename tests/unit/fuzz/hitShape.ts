import { expect } from "vitest";
import type { Author, LookupHit } from "../../../web/store/types";

const textFields = ["title", "year", "journal", "volume", "issue", "pages", "doi", "publisher", "url"] as const;
const knownReasons = /^(?:タイトル完全一致|タイトル類似 \d{1,3}%|著者一致|発行年一致|誌名一致)$/;

export function expectAuthorShape(author: Author): void {
  expect(typeof author.familyName).toBe("string");
  expect(typeof author.givenName).toBe("string");
  expect(typeof author.displayName).toBe("string");
}

/** Every text field a text, authors a list of authors, a whole score from 0 to 100, known reasons. */
export function expectHitShape(hit: LookupHit): void {
  for (const field of textFields) expect(typeof hit[field], field).toBe("string");
  expect(Array.isArray(hit.authors)).toBe(true);
  hit.authors.forEach(expectAuthorShape);
  expect(Number.isInteger(hit.matchScore)).toBe(true);
  expect(hit.matchScore).toBeGreaterThanOrEqual(0);
  expect(hit.matchScore).toBeLessThanOrEqual(100);
  for (const reason of hit.matchReasons) expect(reason).toMatch(knownReasons);
}

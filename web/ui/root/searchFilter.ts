import type { Reference } from "../../store/types";

type SearchedFields = Pick<Reference, "title" | "authors" | "year" | "journal" | "memo" | "tags" | "url">;

interface SearchText extends SearchedFields {
  text: string;
}

// Kept by entry id and checked against the fields it was made of: records are replaced, never
// changed, and a copy that changed no searched field (a selection, a status) keeps its text, so a
// change of every entry's selection does not make the next search join every entry's text anew.
const searchTexts = new Map<string, SearchText>();

function madeOf(kept: SearchText, reference: Reference): boolean {
  return (
    kept.title === reference.title &&
    kept.authors === reference.authors &&
    kept.year === reference.year &&
    kept.journal === reference.journal &&
    kept.memo === reference.memo &&
    kept.tags === reference.tags &&
    kept.url === reference.url
  );
}

function searchableText(reference: Reference): string {
  const kept = searchTexts.get(reference.id);
  if (kept !== undefined && madeOf(kept, reference)) return kept.text;
  const { title, authors, year, journal, memo, tags, url } = reference;
  const text = joinedSearchableText(reference);
  searchTexts.set(reference.id, { title, authors, year, journal, memo, tags, url, text });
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

// The texts of a library by place: the keystrokes of a search look through the same entries, and
// looking each of them up by id cost more than the search itself.
interface TextsByPlace {
  references: readonly Reference[];
  texts: string[];
}

// The library searched (or fully prepared) last, and the one being prepared a slice at a time.
let lastSearched: TextsByPlace | undefined;
let beingPrepared: TextsByPlace | undefined;

/**
 * Makes the searchable texts of the next `count` entries not yet prepared, so that a search has only
 * to look; once every entry's is made, the next search need not gather them. True when all are made.
 */
export function prepareSearchTexts(references: readonly Reference[], count: number): boolean {
  if (lastSearched?.references === references) {
    beingPrepared = undefined;
    return true;
  }
  if (beingPrepared?.references !== references) beingPrepared = { references, texts: [] };
  const { texts } = beingPrepared;
  const end = Math.min(texts.length + count, references.length);
  for (let index = texts.length; index < end; index++) texts.push(searchableText(references[index]));
  if (end < references.length) return false;
  lastSearched = beingPrepared;
  beingPrepared = undefined;
  return true;
}

function searchableTexts(references: readonly Reference[]): string[] {
  if (lastSearched?.references !== references) lastSearched = { references, texts: references.map(searchableText) };
  return lastSearched.texts;
}

/** The entries, in library order, whose searchable text contains the query as typed, ignoring case. */
export function filterReferences(references: Reference[], query: string): Reference[] {
  if (query === "") return references;
  const needle = query.toLowerCase();
  const texts = searchableTexts(references);
  return references.filter((_, index) => texts[index].includes(needle));
}

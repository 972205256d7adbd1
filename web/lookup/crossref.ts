import type { Author, LookupHit, Reference } from "../store/types";
import { apiFetch } from "./apiFetch";
import { crossrefAuthors, crossrefWorkYear } from "./crossrefWork";
import { byScoreDescending } from "./hitList";
import { authorNamesMatch, scoreHit, titleSimilarity, yearsMatch } from "./hitScore";
import { isJsonObject, jsonText, member } from "./jsonValue";
import { bigramSimilarity, normalizeDoi, normalizeForMatch } from "./matching";

const crossrefFields =
  "DOI,title,author,published,published-print,published-online,issued,container-title,volume,issue,page,publisher,URL";
const titleSearchMinimumScore = 60;
const maximumHits = 5;

/** Crossref files people under their family name; the display name stands in when it is missing. */
function crossrefAuthorName(author: Author | undefined): string {
  if (!author) return "";
  return author.familyName !== "" ? author.familyName : author.displayName;
}

export function crossrefQueryPath(entry: Reference, mailto = ""): string {
  const query = new URLSearchParams([
    ["query.title", entry.title],
    ["rows", "20"],
    ["select", crossrefFields],
  ]);
  const author = crossrefAuthorName(entry.authors[0]);
  if (author !== "") query.append("query.author", author);
  if (mailto !== "") query.append("mailto", mailto);
  return `/api/crossref?${query.toString()}`;
}

function firstListText(value: unknown): string {
  return Array.isArray(value) ? jsonText(value[0]) : jsonText(value);
}

export function mapCrossrefWork(work: unknown, entry: Reference): LookupHit {
  const fields = {
    title: firstListText(member(work, "title")),
    authors: crossrefAuthors(work),
    year: crossrefWorkYear(work),
    journal: firstListText(member(work, "container-title")),
    volume: jsonText(member(work, "volume")),
    issue: jsonText(member(work, "issue")),
    pages: jsonText(member(work, "page")),
    doi: jsonText(member(work, "DOI")),
    publisher: jsonText(member(work, "publisher")),
    url: jsonText(member(work, "URL")),
  };
  const score = scoreHit(
    {
      titleSimilarity: titleSimilarity(fields.title, entry.title),
      authorMatch: authorNamesMatch(crossrefAuthorName(entry.authors[0]), fields.authors.map(crossrefAuthorName)),
      yearMatch: yearsMatch(entry.year, fields.year),
      journalSimilarity: bigramSimilarity(normalizeForMatch(fields.journal), normalizeForMatch(entry.journal)),
    },
    { title: 75, author: 10, year: 10, journal: 5 },
  );
  return { ...fields, ...score };
}

async function fetchCrossrefMessage(path: string): Promise<unknown> {
  const response = await apiFetch(path);
  if (response.status === 429) {
    throw new Error("Crossrefの利用制限に達しました。しばらく待ってから再試行してください");
  }
  if (!response.ok) throw new Error("Crossrefへ接続できません");
  const body: unknown = await response.json();
  const message = member(body, "message");
  if (!isJsonObject(message)) throw new Error("Crossrefの応答に書誌データがありません");
  return message;
}

/** Looks the entry up by its DOI when it has one, otherwise by title and first author. */
export async function searchCrossref(entry: Reference, mailto = ""): Promise<LookupHit[]> {
  const byDoi = entry.doi !== "";
  const path = byDoi ? `/api/crossref?doi=${encodeURIComponent(entry.doi)}` : crossrefQueryPath(entry, mailto);
  const message = await fetchCrossrefMessage(path);
  const items = member(message, "items");
  const works = Array.isArray(items) ? items : [message];
  const wantedDoi = normalizeDoi(entry.doi);
  const hits = works
    .map((work) => mapCrossrefWork(work, entry))
    .filter((hit) => (byDoi ? normalizeDoi(hit.doi) === wantedDoi : hit.matchScore >= titleSearchMinimumScore));
  return byScoreDescending(hits).slice(0, maximumHits);
}

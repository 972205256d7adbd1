import type { Author, LookupHit, Reference } from "../store/types";
import { apiFetch } from "./apiFetch";
import { byScoreDescending } from "./hitList";
import { authorFromNameText, firstAuthorDisplayName, scoreByDisplayName } from "./hitScore";
import { isJsonObject, member } from "./jsonValue";

const minimumScore = 60;
const maximumHits = 5;
const yearPattern = /(?:19|20)\d{2}/;

/**
 * One text from a JSON-LD value: plain text, an object's @value or @id, or from a list the
 * Japanese alternative (else the first). Numbers and booleans give nothing.
 */
export function pickJsonLdValue(value: unknown): string {
  if (Array.isArray(value)) {
    if (value.length === 0) return "";
    const japanese = value.find((element) => member(element, "@language") === "ja");
    return pickJsonLdValue(japanese ?? value[0]);
  }
  if (typeof value === "string") return value;
  if (isJsonObject(value)) {
    const text = value["@value"];
    if (typeof text === "string" && text !== "") return text;
    const id = value["@id"];
    if (typeof id === "string" && id !== "") return id;
  }
  return "";
}

function ciniiAuthors(creators: unknown): Author[] {
  if (creators === undefined) return [];
  const list = Array.isArray(creators) ? creators : [creators];
  return list
    .map(pickJsonLdValue)
    .filter((name) => name !== "")
    .map(authorFromNameText);
}

function ciniiYear(item: unknown): string {
  const published = pickJsonLdValue(member(item, "prism:publicationDate"));
  const date = published !== "" ? published : pickJsonLdValue(member(item, "dc:date"));
  return yearPattern.exec(date)?.[0] ?? "";
}

function ciniiPages(item: unknown): string {
  const range = pickJsonLdValue(member(item, "prism:pageRange"));
  if (range !== "") return range;
  const start = pickJsonLdValue(member(item, "prism:startingPage"));
  const end = pickJsonLdValue(member(item, "prism:endingPage"));
  return start !== "" && end !== "" ? `${start}–${end}` : start;
}

function ciniiDoi(item: unknown): string {
  const identifiers = member(item, "dc:identifier");
  if (!Array.isArray(identifiers)) return "";
  const doi = identifiers.find((identifier) => {
    const type = member(identifier, "@type");
    return typeof type === "string" && type.toUpperCase() === "DOI";
  });
  return doi === undefined ? "" : pickJsonLdValue(doi);
}

function firstNonEmpty(...texts: string[]): string {
  return texts.find((text) => text !== "") ?? "";
}

export function mapCiniiItem(item: unknown, entry: Reference): LookupHit {
  const pick = (key: string) => pickJsonLdValue(member(item, key));
  const fields = {
    title: pick("title"),
    authors: ciniiAuthors(member(item, "dc:creator")),
    year: ciniiYear(item),
    journal: pick("prism:publicationName"),
    volume: pick("prism:volume"),
    issue: pick("prism:number"),
    pages: ciniiPages(item),
    doi: ciniiDoi(item),
    publisher: pick("dc:publisher"),
    url: firstNonEmpty(pick("link"), pick("@id")),
  };
  const score = scoreByDisplayName(fields, entry, { title: 80, author: 10, year: 10 });
  return { ...fields, ...score };
}

export function ciniiQueryPath(entry: Reference, appId: string): string {
  const query = new URLSearchParams([
    ["appid", appId.trim()],
    ["format", "json"],
    ["count", "20"],
    ["sortorder", "4"],
    ["title", entry.title],
  ]);
  const creator = firstAuthorDisplayName(entry.authors);
  if (creator !== "") query.append("creator", creator);
  return `/api/cinii?${query.toString()}`;
}

/** Searches CiNii Research articles; without an application id nothing is sent. */
export async function searchCinii(entry: Reference, appId = ""): Promise<LookupHit[]> {
  if (appId.trim() === "") return [];
  const response = await apiFetch(ciniiQueryPath(entry, appId));
  if (!response.ok) throw new Error("CiNii Researchへ接続できません");
  const body: unknown = await response.json();
  const items = member(body, "items");
  if (!Array.isArray(items)) return [];
  const hits = items.map((item) => mapCiniiItem(item, entry)).filter((hit) => hit.matchScore >= minimumScore);
  return byScoreDescending(hits).slice(0, maximumHits);
}

import { apiFetch } from "../lookup/apiFetch";
import type { Author, UrlImportResult } from "../store/types";
import { parseAuthorName } from "./authorName";
import { fetchCiniiRecord } from "./ciniiRecord";
import { crossrefSourceRecord } from "./crossrefRecord";
import { asDocumentType, objectValue, textValue, type SourceRecord } from "./sourceRecord";
import { statedLanguage } from "./statedLanguage";
import { ciniiRecordNumber, ciniiResearchHost, doiFromResolverUrl, fallbackTitle } from "./urlKinds";

const resolverPrefix = /^https?:\/\/(?:dx\.)?doi\.org\//i;

async function lookUpDoi(doi: string, url: string): Promise<SourceRecord | undefined> {
  const response = await apiFetch(`/api/crossref?doi=${encodeURIComponent(doi)}`);
  if (!response.ok) return undefined;
  const body = objectValue(await response.json());
  if (!body) throw new Error("Crossrefの応答を読み取れません");
  const work = objectValue(body.message);
  if (!work) throw new Error("Crossrefの応答に書誌データがありません");
  return crossrefSourceRecord(work, doi, url);
}

function pageMetaRecord(body: unknown): SourceRecord | undefined {
  const meta = objectValue(body);
  if (!meta) return undefined;
  const authors = Array.isArray(meta.authors) ? meta.authors.map((name) => parseAuthorName(textValue(name))) : [];
  const text = (key: string) => textValue(meta[key]);
  const language = statedLanguage(text("language"));
  return {
    title: text("title"),
    authors,
    year: text("year"),
    journal: text("journal"),
    volume: text("volume"),
    issue: text("issue"),
    pages: text("pages"),
    doi: text("doi"),
    publisher: text("publisher"),
    url: text("url"),
    documentType: asDocumentType(meta.documentType),
    ...(language ? { language } : {}),
  };
}

/** The page reader's record; any failure of the reader just leaves nothing. */
async function readPage(url: string): Promise<SourceRecord | undefined> {
  try {
    const response = await apiFetch(`/api/page-meta?url=${encodeURIComponent(url)}`);
    return response.ok ? pageMetaRecord(await response.json()) : undefined;
  } catch {
    return undefined;
  }
}

function isComplete(title: string, authors: readonly Author[], record: SourceRecord): boolean {
  return title !== "" && (authors.length > 0 || !!record.year || !!record.journal || !!record.doi);
}

/** The parts of a pasted URL the import works from; throws a message for the user when it is not one. */
function readUrl(urlText: string) {
  try {
    const parsed = new URL(urlText);
    const doi = doiFromResolverUrl(parsed);
    const recordNumber = ciniiRecordNumber(parsed);
    // Decoded before any look-up, so a link that must be refused sends nothing.
    const fallback = fallbackTitle(parsed, recordNumber !== "");
    return { parsed, doi, recordNumber, fallback };
  } catch (error) {
    // The parser's and the decoder's own texts are English and name no part of the address.
    if (error instanceof TypeError || error instanceof URIError) throw new Error(`URLとして読み取れません: ${urlText}`);
    throw error;
  }
}

/** Reads a pasted URL into a reference record: a DOI link, a CiNii Research record, or any web page. */
export async function importFromUrl(urlText: string): Promise<UrlImportResult> {
  const { parsed, doi, recordNumber, fallback } = readUrl(urlText);

  let record: SourceRecord | undefined;
  if (recordNumber !== "") record = await fetchCiniiRecord(recordNumber, urlText);
  else if (doi !== "") record = await lookUpDoi(doi, urlText);
  record ??= (await readPage(urlText)) ?? {};

  const title = (record.title ? record.title : fallback).trim();
  // A name that reads as nothing would print as a blank between two separators.
  const authors = (record.authors ?? []).filter((author) => author.displayName !== "");
  const complete = isComplete(title, authors, record);
  const resultDoi = (record.doi || doi).replace(resolverPrefix, "");

  const result: UrlImportResult = {
    url: record.url || urlText,
    reconciliationStatus: complete ? "matched" : "candidate",
    reconciliationSource: parsed.hostname.includes(ciniiResearchHost) ? "CiNii URL" : doi !== "" ? "DOI" : "URL",
    status: complete ? "confirmed" : "unconfirmed",
  };
  if (title !== "") result.title = title;
  if (authors.length > 0) result.authors = authors;
  for (const key of ["year", "journal", "volume", "issue", "pages", "publisher"] as const) {
    const value = record[key];
    if (value) result[key] = value;
  }
  if (resultDoi !== "") result.doi = resultDoi;
  if (record.documentType) result.documentType = record.documentType;
  if (record.language) result.language = record.language;
  return result;
}

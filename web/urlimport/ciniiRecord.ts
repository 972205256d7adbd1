import { apiFetch } from "../lookup/apiFetch";
import type { DocumentType } from "../store/types";
import { parseAuthorName } from "./authorName";
import { objectValue, textValue, type SourceRecord } from "./sourceRecord";
import { statedLanguage } from "./statedLanguage";

const unicodeWhiteSpaceAtEnds = /^\p{White_Space}+|\p{White_Space}+$/gu;

function asList(value: unknown): unknown[] {
  if (value === undefined || value === null) return [];
  return Array.isArray(value) ? value : [value];
}

/** The text of a JSON-LD value in the given language, else of its first alternative; trimmed. */
export function pickLanguageText(value: unknown, language: string): string {
  const list = asList(value);
  const chosen = list.find((element) => objectValue(element)?.["@language"] === language) ?? list[0];
  const tagged = textValue(objectValue(chosen)?.["@value"]);
  const text = tagged !== "" ? tagged : textValue(chosen);
  return text.replace(unicodeWhiteSpaceAtEnds, "");
}

const documentTypePatterns: ReadonlyArray<readonly [RegExp, DocumentType]> = [
  [/bookpart|chapter|book chapter|図書.*論文/, "書籍所収論文"],
  [/book|図書|書籍/, "書籍"],
  [/report|報告書/, "報告書"],
  [/article|論文|journal|bulletin/, "雑誌論文"],
];

/** A JSON-LD type as text; a list of types gives them all, separated by spaces. */
function typeText(value: unknown): string {
  return Array.isArray(value) ? value.map(textValue).join(" ") : textValue(value);
}

function ciniiDocumentType(record: Record<string, unknown>): DocumentType {
  const text = `${typeText(record["@type"])} ${typeText(record.resourceType)}`.toLowerCase();
  return documentTypePatterns.find(([pattern]) => pattern.test(text))?.[1] ?? "その他";
}

function creatorNames(record: Record<string, unknown>): string[] {
  return asList(record.creator)
    .map((creator) => {
      const person = objectValue(creator);
      return (
        pickLanguageText(person?.["foaf:name"], "ja") ||
        pickLanguageText(person?.["dc:creator"], "ja") ||
        pickLanguageText(creator, "ja")
      );
    })
    .filter((name) => name !== "");
}

function recordDoi(record: Record<string, unknown>): string {
  const products = asList(record.productIdentifier);
  const doi = products
    .map((product) => objectValue(objectValue(product)?.identifier))
    .find((identifier) => identifier?.["@type"] === "DOI");
  return textValue(doi?.["@value"]);
}

function pageRange(publication: Record<string, unknown>): string {
  const start = textValue(publication["prism:startingPage"]);
  const end = textValue(publication["prism:endingPage"]);
  return start !== "" && end !== "" && start !== end ? `${start}-${end}` : start;
}

/** A CiNii Research record as a source record; undefined when the service answers with a failure. */
export async function fetchCiniiRecord(recordNumber: string, url: string): Promise<SourceRecord | undefined> {
  const response = await apiFetch(`/api/cinii-record?crid=${encodeURIComponent(recordNumber)}`);
  if (!response.ok) return undefined;
  const record = objectValue(await response.json());
  if (!record) throw new Error("CiNii Researchのレコードを読み取れません");
  const publication = objectValue(record.publication) ?? {};
  const dates = [publication["prism:publicationDate"], record["dcterms:issued"], record["dc:date"]].map(textValue);
  const language = statedLanguage(pickLanguageText(record["dc:language"], "ja"));
  return {
    title: pickLanguageText(record["dc:title"], "ja"),
    authors: creatorNames(record).map(parseAuthorName),
    year: (dates.find((date) => date !== "") ?? "").slice(0, 4),
    journal: pickLanguageText(publication["prism:publicationName"], "ja"),
    volume: textValue(publication["prism:volume"]),
    issue: textValue(publication["prism:number"]),
    pages: pageRange(publication),
    doi: recordDoi(record),
    publisher: pickLanguageText(publication["dc:publisher"], "ja") || pickLanguageText(record["dc:publisher"], "ja"),
    url,
    documentType: ciniiDocumentType(record),
    ...(language ? { language } : {}),
  };
}

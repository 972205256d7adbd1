import type { DocumentType } from "../store/types";
import { objectValue, textValue, type SourceRecord } from "./sourceRecord";

function crossrefDocumentType(type: string): DocumentType {
  if (type.includes("book-chapter") || type.includes("proceedings-article")) return "書籍所収論文";
  if (type.includes("book") || type.includes("monograph") || type.includes("reference-book")) return "書籍";
  if (type.includes("report")) return "報告書";
  return "雑誌論文";
}

function firstOfList(value: unknown): unknown {
  return Array.isArray(value) ? value[0] : undefined;
}

function authorTexts(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.map((person) => {
    const record = objectValue(person);
    return [textValue(record?.family), textValue(record?.given)].filter((part) => part !== "").join(" ");
  });
}

/** A Crossref work as a source record; the DOI and URL fall back to those of the imported link. */
export function crossrefSourceRecord(work: Record<string, unknown>, doiFromUrl: string, url: string): SourceRecord {
  const title = firstOfList(work.title);
  const published = objectValue(work.published);
  const year = firstOfList(firstOfList(published?.["date-parts"]));
  return {
    ...(typeof title === "string" ? { title } : {}),
    authors: authorTexts(work.author),
    year: textValue(year),
    journal: textValue(firstOfList(work["container-title"])),
    volume: textValue(work.volume),
    issue: textValue(work.issue),
    pages: textValue(work.page),
    doi: textValue(work.DOI) || doiFromUrl,
    publisher: textValue(work.publisher),
    url: textValue(work.URL) || url,
    documentType: crossrefDocumentType(textValue(work.type)),
  };
}

import { crossrefAuthors, crossrefWorkYear } from "../lookup/crossrefWork";
import type { DocumentType } from "../store/types";
import { textValue, type SourceRecord } from "./sourceRecord";
import { statedLanguage } from "./statedLanguage";

function crossrefDocumentType(type: string): DocumentType {
  if (type.includes("book-chapter") || type.includes("proceedings-article")) return "書籍所収論文";
  if (type.includes("book") || type.includes("monograph") || type.includes("reference-book")) return "書籍";
  if (type.includes("report")) return "報告書";
  return "雑誌論文";
}

function firstOfList(value: unknown): unknown {
  return Array.isArray(value) ? value[0] : undefined;
}

/** A Crossref work as a source record; the DOI and URL fall back to those of the imported link. */
export function crossrefSourceRecord(work: Record<string, unknown>, doiFromUrl: string, url: string): SourceRecord {
  const title = firstOfList(work.title);
  const language = statedLanguage(textValue(work.language));
  return {
    ...(typeof title === "string" ? { title } : {}),
    // Crossref splits family and given names itself; they are kept as it files them.
    authors: crossrefAuthors(work),
    year: crossrefWorkYear(work),
    journal: textValue(firstOfList(work["container-title"])),
    volume: textValue(work.volume),
    issue: textValue(work.issue),
    pages: textValue(work.page),
    doi: textValue(work.DOI) || doiFromUrl,
    publisher: textValue(work.publisher),
    url: textValue(work.URL) || url,
    documentType: crossrefDocumentType(textValue(work.type)),
    ...(language ? { language } : {}),
  };
}

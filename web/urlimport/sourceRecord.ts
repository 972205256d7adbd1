import { documentTypes } from "../store/reference";
import type { Author, DocumentType, ReferenceLanguage } from "../store/types";

/** What one source (Crossref, a CiNii Research record, the page reader) yields for a URL. */
export interface SourceRecord {
  title?: string;
  authors?: Author[];
  year?: string;
  journal?: string;
  volume?: string;
  issue?: string;
  pages?: string;
  doi?: string;
  publisher?: string;
  url?: string;
  documentType?: DocumentType;
  /** Only when the source states the work's language. */
  language?: ReferenceLanguage;
}

export function asDocumentType(value: unknown): DocumentType | undefined {
  return typeof value === "string" && (documentTypes as readonly string[]).includes(value) ? (value as DocumentType) : undefined;
}

/** A member that should be text; numbers become their decimal text, anything else empty. */
export function textValue(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

export function objectValue(value: unknown): Record<string, unknown> | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : undefined;
}

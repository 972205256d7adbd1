import { createReference } from "../../store/reference";
import type { Reference, UrlImportResult } from "../../store/types";

/** The entry with every key of an imported result written over it. */
export function withUrlResult(reference: Reference, result: UrlImportResult): Reference {
  return { ...reference, ...result, updatedAt: new Date().toISOString() };
}

/** A new entry made from an imported result; its kind falls back on whether a journal was found. */
export function referenceFromUrlResult(result: UrlImportResult): Reference {
  return {
    ...createReference(),
    ...result,
    documentType: result.documentType || (result.journal ? "雑誌論文" : "Web記事"),
  };
}

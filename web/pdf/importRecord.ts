import { bibliographicFields } from "../store/reference";
import type { Author, BibliographicField, CandidateField, CandidateMap, Reference } from "../store/types";

const CANDIDATE_FIELDS: ReadonlySet<string> = new Set<CandidateField>([
  "title",
  "authors",
  "year",
  "journal",
  "volume",
  "issue",
  "pages",
  "doi",
]);

function candidatesOf(map: CandidateMap, field: BibliographicField) {
  return CANDIDATE_FIELDS.has(field) ? map[field as CandidateField] : undefined;
}

function firstValue(map: CandidateMap, field: BibliographicField | "authors"): string | undefined {
  const list = field === "authors" ? map.authors : candidatesOf(map, field);
  return list?.[0]?.value;
}

/** A one-person author list from an author candidate; a line of several names stays one author. */
export function authorFromCandidate(value: string): Author[] {
  return [{ familyName: value.replace(/\s/g, ""), givenName: "", displayName: value }];
}

function hadExtractedCandidates(entry: Reference, field: CandidateField): boolean {
  return (entry.candidates[field] ?? []).some((candidate) => candidate.source === "pdf" || candidate.source === "ocr");
}

// A year that an earlier reading took for the volume (2019年3号 read as volume 2019) is dropped
// once the new reading shows it is the year of an issue number.
function volumeWasIssueYear(entry: Reference, analysis: CandidateMap): boolean {
  return entry.volume === firstValue(analysis, "year") && (analysis.issue?.length ?? 0) > 0;
}

/**
 * The entry that an import makes of an analysed PDF: a new one (from `fresh`) or a re-read of
 * the entry that already holds this PDF, with its fields refilled from the new candidates.
 */
export function importedRecord(
  existing: Reference | undefined,
  fresh: () => Reference,
  file: { name: string; hash: string },
  analysis: CandidateMap,
): Reference {
  const record: Reference = { ...(existing ?? fresh()), pdfName: file.name, fileHash: file.hash, candidates: analysis };
  const mayEmpty = existing?.status === "unconfirmed";
  for (const [field] of bibliographicFields) {
    const value = firstValue(analysis, field);
    if (value !== undefined) {
      record[field] = value;
    } else if (
      existing &&
      mayEmpty &&
      ((CANDIDATE_FIELDS.has(field) && hadExtractedCandidates(existing, field as CandidateField)) ||
        (field === "volume" && volumeWasIssueYear(existing, analysis)))
    ) {
      record[field] = "";
    }
  }
  const author = firstValue(analysis, "authors");
  if (author !== undefined) record.authors = authorFromCandidate(author);
  else if (existing && mayEmpty && hadExtractedCandidates(existing, "authors")) record.authors = [];
  return record;
}

const sameAuthors = (a: Author[], b: Author[]) => JSON.stringify(a) === JSON.stringify(b);

/**
 * Merges an OCR result into `latest`, the entry as the library holds it now. `handedOver` is the
 * entry as the OCR run received it: a field that changed since then (a reconciliation or the user
 * wrote it meanwhile) keeps its newer value; the others follow the OCR rules: title and authors
 * from OCR, the rest only where the entry has no value.
 */
export function mergeOcrResult(latest: Reference, handedOver: Reference, ocr: CandidateMap, now: string): Reference {
  const merged: Reference = { ...latest, updatedAt: now, candidates: { ...latest.candidates } };
  for (const [field, list] of Object.entries(ocr) as Array<[CandidateField, CandidateMap[CandidateField]]>) {
    if (list && list.length > 0) merged.candidates[field] = list;
  }
  for (const [field] of bibliographicFields) {
    if (latest[field] !== handedOver[field]) continue;
    const proposed = firstValue(ocr, field);
    if (proposed === undefined) continue;
    if (field === "title" || latest[field] === "") merged[field] = proposed;
  }
  const author = firstValue(ocr, "authors");
  if (author !== undefined && sameAuthors(latest.authors, handedOver.authors)) merged.authors = authorFromCandidate(author);
  return merged;
}

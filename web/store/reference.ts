import { normalizeForMatch } from "./comparisonForm";
import type {
  BibliographicField,
  CandidateField,
  CandidateMap,
  DocumentType,
  FieldCandidate,
  Reference,
  ReferenceLanguage,
} from "./types";

/** The value sets of the coded fields, in the order the screens offer them. */
export const documentTypes: readonly DocumentType[] = ["雑誌論文", "書籍", "書籍所収論文", "Web記事", "報告書", "その他"];
export const referenceLanguages: readonly ReferenceLanguage[] = ["日本語", "英語", "その他"];

export const bibliographicFields: ReadonlyArray<readonly [BibliographicField, string]> = [
  ["title", "論文タイトル"],
  ["year", "発行年"],
  ["journal", "雑誌名"],
  ["volume", "巻"],
  ["issue", "号"],
  ["pages", "掲載ページ"],
  ["doi", "DOI"],
  ["publisher", "出版社"],
  ["url", "URL"],
  ["accessedAt", "閲覧日"],
];

export function createReference(): Reference {
  const now = new Date().toISOString();
  return {
    id: crypto.randomUUID(),
    title: "",
    authors: [],
    year: "",
    journal: "",
    volume: "",
    issue: "",
    pages: "",
    doi: "",
    publisher: "",
    documentType: "雑誌論文",
    language: "日本語",
    memo: "",
    url: "",
    accessedAt: "",
    tags: [],
    citeSelected: false,
    status: "unconfirmed",
    candidates: {},
    createdAt: now,
    updatedAt: now,
  };
}

/** The entry's main fields in comparison form, so an unchanged entry is recognised after its last look-up. */
export function referenceFingerprint(reference: Reference): string {
  const parts = [
    reference.title,
    reference.authors.map((author) => author.displayName).join("|"),
    reference.year,
    reference.journal,
    reference.volume,
    reference.issue,
    reference.pages,
    reference.doi,
  ];
  return JSON.stringify(parts.map(normalizeForMatch));
}

/**
 * A candidate map with the candidate appended to its field's list; an empty value or one already
 * listed for that field leaves the map as it was (the same object).
 */
export function addFieldCandidate(
  candidates: CandidateMap,
  field: CandidateField,
  candidate: FieldCandidate,
): CandidateMap {
  const list = candidates[field] ?? [];
  if (candidate.value === "" || list.some((existing) => existing.value === candidate.value)) return candidates;
  return { ...candidates, [field]: [...list, candidate] };
}

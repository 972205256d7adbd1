// Shared record types of the library. Records are plain JSON values and are
// replaced, never mutated, so consumers may compare them by identity.

export type DocumentType = "雑誌論文" | "書籍" | "書籍所収論文" | "Web記事" | "報告書" | "その他";

export type ReferenceLanguage = "日本語" | "英語" | "その他";

export type ReferenceStatus = "unconfirmed" | "confirmed";

export type ReconciliationStatus = "matched" | "candidate" | "not-found";

export type ReconciliationSource =
  | "CiNii Research"
  | "国立国会図書館（CiNii連携）"
  | "J-STAGE"
  | "Crossref"
  | "CiNii URL"
  | "DOI"
  | "URL"
  | "";

export interface Author {
  familyName: string;
  givenName: string;
  displayName: string;
}

export type CandidateSource = "pdf" | "ocr";
export type CandidateConfidence = "low" | "medium" | "high";

export interface FieldCandidate {
  value: string;
  source: CandidateSource;
  confidence: CandidateConfidence;
  page?: number;
  evidence?: string;
}

export type CandidateField = "title" | "authors" | "year" | "journal" | "volume" | "issue" | "pages" | "doi";

export type CandidateMap = Partial<Record<CandidateField, FieldCandidate[]>>;

/** The bibliographic fields that entries and catalogue hits share. */
export interface BibliographicRecord {
  title: string;
  authors: Author[];
  year: string;
  journal: string;
  volume: string;
  issue: string;
  pages: string;
  doi: string;
  publisher: string;
  url: string;
}

export interface Reference extends BibliographicRecord {
  id: string;
  documentType: DocumentType;
  language: string;
  memo: string;
  accessedAt: string;
  tags: string[];
  citeSelected: boolean;
  status: ReferenceStatus;
  candidates: CandidateMap;
  createdAt: string;
  updatedAt: string;
  pdfName?: string;
  fileHash?: string;
  reconciliationStatus?: ReconciliationStatus;
  reconciliationSource?: string;
  reconciliationFingerprint?: string;
}

/** The single-text bibliographic fields, in the order the screens walk them. */
export type BibliographicField =
  | "title"
  | "year"
  | "journal"
  | "volume"
  | "issue"
  | "pages"
  | "doi"
  | "publisher"
  | "url"
  | "accessedAt";

export type TemplateKind = "bibliography" | "citation" | "citationPage";

export interface CitationTemplate {
  id: string;
  name: string;
  kind: TemplateKind;
  isDefault?: boolean;
  body: string;
}

export interface CitationOptions {
  citationPage?: string;
}

export type BibliographySortOrder =
  | "authorJa"
  | "authorAbc"
  | "library"
  | "yearAsc"
  | "yearDesc"
  | "titleJa"
  | "titleAbc";

export type OcrMode = "ask" | "auto" | "off";

export interface Settings {
  ocrThreshold: number;
  ocrMode: OcrMode;
  ocrLanguages: string;
  ciniiAppId: string;
  crossrefMailto: string;
  autoBackup: boolean;
  /** Keys written by other versions are carried along unchanged. */
  [extra: string]: unknown;
}

export interface AppState {
  references: Reference[];
  templates: CitationTemplate[];
  settings: Settings;
}

export interface LatestAutoBackup {
  file: Blob;
  savedAt: string;
}

/**
 * A piece of the kept automatic backup: bytes of its own, or the cached compressed entry of a PDF by
 * its content hash, so that a run need not store again the PDFs that an earlier run already kept.
 */
export type LatestBackupPart = Uint8Array<ArrayBuffer> | { compressedEntry: string };

export interface FolderWriteFailure {
  failedAt: string;
  reason: string;
}

/** A file's archive entry once compressed: its raw DEFLATE bytes and what the ZIP headers record of it. */
export interface CompressedEntry {
  crc32: number;
  size: number;
  compressedSize: number;
  data: Blob;
}

export interface LookupHit extends BibliographicRecord {
  matchScore: number;
  matchReasons: string[];
  /** NDL Search hits only. */
  description?: string;
  /** Added when the hit leaves its client. */
  source?: string;
}

export interface LookupOptions {
  fast?: boolean;
}

/** The native proxy's answer for every route. */
export interface ApiResponse {
  status: number;
  contentType: string;
  body: string;
}

/** Citation meta data read from a web page; keys in this order. */
export interface PageMeta {
  authors: string[];
  documentType: DocumentType;
  doi: string;
  issue: string;
  journal: string;
  language: string;
  pages: string;
  publisher: string;
  title: string;
  url: string;
  volume: string;
  year: string;
}

export interface UrlImportResult {
  url: string;
  reconciliationStatus: ReconciliationStatus;
  reconciliationSource: string;
  status: ReferenceStatus;
  title?: string;
  authors?: Author[];
  year?: string;
  journal?: string;
  volume?: string;
  issue?: string;
  pages?: string;
  publisher?: string;
  doi?: string;
  documentType?: DocumentType;
  language?: ReferenceLanguage;
}

/** The state file of a ZIP backup; keys in this order. */
export interface BackupManifest {
  version: number;
  exportedAt: string;
  references: Reference[];
  templates: CitationTemplate[];
  settings: Settings;
}

export interface RestoreResult {
  state: BackupManifest;
  restoredPdfs: number;
}

/** The PDF and entry waiting for the user's answer to the OCR question. */
export interface OcrPrompt {
  file: File;
  ref: Reference;
}

export type AppView = "library" | "detail" | "settings";

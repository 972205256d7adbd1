import { hasOnlyKnownFields, isBoundedValue, withBoundedExtras } from "./boundedValue";
import { copyDefaultTemplates, defaultTemplates } from "./defaultTemplates";
import { checkedSettings, defaultSettings } from "./settingsCheck";
import type { AppState, Author, CandidateMap, CitationTemplate, Reference, Settings, TemplateKind } from "./types";

export const stateStorageKey = "sorvane-meridane-quorvel-v1";

export { defaultSettings };

export const defaultAppState: Readonly<AppState> = Object.freeze({
  references: Object.freeze([]) as unknown as Reference[],
  templates: defaultTemplates as CitationTemplate[],
  settings: defaultSettings as Settings,
});

/** A fresh default document whose records the caller may hand to the state as its own. */
export function createDefaultAppState(): AppState {
  return { references: [], templates: copyDefaultTemplates(), settings: { ...defaultSettings } };
}

const demoReferenceId = "demo-1";
const templateKinds: readonly TemplateKind[] = ["bibliography", "citation", "citationPage"];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A stored text field as the screens read it: a number as its decimal text, anything else empty. */
function storedText(value: unknown): string {
  if (typeof value === "string") return value;
  return typeof value === "number" && Number.isFinite(value) ? String(value) : "";
}

// Every screen that lists an entry walks its authors and reads their names as texts; a stored list
// of another shape would stop the interface at every start.
function normalizeAuthors(stored: unknown): Author[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(isRecord).map((author) => ({
    ...withBoundedExtras(author, authorFieldSet),
    familyName: storedText(author.familyName),
    givenName: storedText(author.givenName),
    displayName: storedText(author.displayName),
  }));
}

// The detail screen walks each field's candidates and reads them as records.
function isCandidate(value: unknown): boolean {
  return isRecord(value) && isBoundedValue(value);
}

function normalizeCandidates(stored: unknown): CandidateMap {
  if (!isRecord(stored)) return {};
  return Object.fromEntries(
    Object.entries(stored).map(([field, list]) => [field, Array.isArray(list) ? list.filter(isCandidate) : []]),
  );
}

// A tag is shown as a text; one that is neither a text nor a number has nothing to show.
function normalizeTags(stored: unknown): string[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter((tag) => typeof tag === "string" || typeof tag === "number").map(storedText);
}

// Sorting, searching and citing read these as texts; an entry restored from elsewhere may hold
// numbers or nothing in their place.
const textFields = [
  "id",
  "title",
  "year",
  "journal",
  "volume",
  "issue",
  "pages",
  "doi",
  "publisher",
  "url",
  "accessedAt",
  "documentType",
  "language",
  "memo",
  "status",
  "createdAt",
  "updatedAt",
] as const;
const optionalTextFields = [
  "pdfName",
  "fileHash",
  "reconciliationStatus",
  "reconciliationSource",
  "reconciliationFingerprint",
] as const;

const authorTextFields = ["familyName", "givenName", "displayName"] as const;
const authorFieldSet: ReadonlySet<string> = new Set(authorTextFields);
// Every other field of an entry is carried along only while it is bounded (see boundedValue).
const referenceFieldSet: ReadonlySet<string> = new Set([
  ...textFields,
  ...optionalTextFields,
  "authors",
  "candidates",
  "tags",
  "citeSelected",
]);

function isText(value: unknown): boolean {
  return typeof value === "string";
}

/** A record every field of which already reads as its normalised form would. */
function isInShape(stored: Record<string, unknown>): boolean {
  if (!hasOnlyKnownFields(stored, referenceFieldSet)) return false;
  for (const field of textFields) if (!isText(stored[field])) return false;
  for (const field of optionalTextFields) if (field in stored && !isText(stored[field])) return false;
  if (typeof stored.citeSelected !== "boolean") return false;
  const { authors, candidates, tags } = stored;
  if (!Array.isArray(tags) || !tags.every(isText)) return false;
  const inShape = (author: unknown) =>
    isRecord(author) && hasOnlyKnownFields(author, authorFieldSet) && authorTextFields.every((field) => isText(author[field]));
  if (!Array.isArray(authors) || !authors.every(inShape)) return false;
  return isRecord(candidates) && Object.values(candidates).every((list) => Array.isArray(list) && list.every(isCandidate));
}

// A library read at start is mostly in shape already; such an entry is taken as parsed, not copied.
function normalizeReference(stored: Record<string, unknown>): Reference {
  if (isInShape(stored)) return stored as unknown as Reference;
  const reference: Record<string, unknown> = {
    ...withBoundedExtras(stored, referenceFieldSet),
    authors: normalizeAuthors(stored.authors),
    candidates: normalizeCandidates(stored.candidates),
    tags: normalizeTags(stored.tags),
    citeSelected: Boolean(stored.citeSelected),
  };
  for (const field of textFields) reference[field] = storedText(stored[field]);
  for (const field of optionalTextFields) if (field in stored) reference[field] = storedText(stored[field]);
  return reference as unknown as Reference;
}

const templateTextFields: ReadonlySet<string> = new Set(["name", "body"]);

/**
 * A stored template whose name and body are texts, as the editor and the renderer read them, and
 * whose other fields are bounded.
 */
export function normalizeTemplate(stored: Record<string, unknown>): CitationTemplate {
  const kept = withBoundedExtras(stored, templateTextFields);
  return { ...kept, name: storedText(stored.name), body: storedText(stored.body) } as CitationTemplate;
}

function normalizeTemplates(stored: readonly unknown[]): CitationTemplate[] {
  const templates = stored.filter(isRecord).map(normalizeTemplate);
  for (const kind of templateKinds) {
    if (!templates.some((template) => template.kind === kind)) {
      const fallback = defaultTemplates.find((template) => template.kind === kind);
      if (fallback) templates.push({ ...fallback });
    }
  }
  const bibliographyIndex = templates.findIndex((template) => template.kind === "bibliography");
  if (!templates.some((template) => template.kind === "bibliography" && template.isDefault === true)) {
    templates[bibliographyIndex] = { ...templates[bibliographyIndex], isDefault: true };
  }
  return templates;
}

/** A stored document in the current shape, and how many of its list items were not records. */
export interface LoadedDocument {
  state: AppState;
  /** Entries and templates left out because they were not records. */
  leftOut: number;
}

/**
 * Brings a parsed stored document into the current shape, supplying defaults and leaving out list
 * items that are not records. Throws when the document as a whole cannot be read as one.
 */
export function normalizeStateDocument(stored: unknown): LoadedDocument {
  if (!isRecord(stored)) throw new TypeError("stored state is not a record");
  const storedReferences = stored.references === undefined ? [] : stored.references;
  if (!Array.isArray(storedReferences)) throw new TypeError("stored references are not a list");
  const storedTemplates: readonly unknown[] = Array.isArray(stored.templates) ? stored.templates : defaultTemplates;
  const readableReferences = storedReferences.filter(isRecord);
  const leftOut =
    storedReferences.length - readableReferences.length + storedTemplates.filter((item) => !isRecord(item)).length;
  const references = readableReferences
    .filter((reference) => reference.id !== demoReferenceId)
    .map(normalizeReference);
  const templates = normalizeTemplates(storedTemplates);
  // Keys of other versions stay, while bounded; the known ones must be in their value sets.
  const settings = checkedSettings(defaultSettings, stored.settings, "keep");
  return { state: { references, templates, settings }, leftOut };
}

/** Parses and normalises a stored text; throws when it is not a readable document. */
export function parseStateDocument(text: string): LoadedDocument {
  return normalizeStateDocument(JSON.parse(text));
}

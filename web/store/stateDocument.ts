import { copyDefaultTemplates, defaultTemplates } from "./defaultTemplates";
import type { AppState, Author, CandidateMap, CitationTemplate, Reference, Settings, TemplateKind } from "./types";

export const stateStorageKey = "sorvane-meridane-quorvel-v1";

export const defaultSettings: Readonly<Settings> = Object.freeze({
  ocrThreshold: 180,
  ocrMode: "ask",
  ocrLanguages: "jpn+eng",
  ciniiAppId: "",
  crossrefMailto: "",
  autoBackup: true,
});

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

function storedText(value: unknown): string {
  return typeof value === "string" ? value : "";
}

// Every screen that lists an entry walks its authors and reads their names as texts; a stored list
// of another shape would stop the interface at every start.
function normalizeAuthors(stored: unknown): Author[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(isRecord).map((author) => ({
    ...author,
    familyName: storedText(author.familyName),
    givenName: storedText(author.givenName),
    displayName: storedText(author.displayName),
  }));
}

// The detail screen walks each field's candidates and reads them as records.
function normalizeCandidates(stored: unknown): CandidateMap {
  if (!isRecord(stored)) return {};
  return Object.fromEntries(
    Object.entries(stored).map(([field, list]) => [field, Array.isArray(list) ? list.filter(isRecord) : []]),
  );
}

function normalizeReference(stored: unknown): Reference {
  if (!isRecord(stored)) throw new TypeError("stored reference is not a record");
  return {
    ...stored,
    authors: normalizeAuthors(stored.authors),
    candidates: normalizeCandidates(stored.candidates),
    tags: Array.isArray(stored.tags) ? stored.tags : [],
    citeSelected: Boolean(stored.citeSelected),
    url: stored.url || "",
    accessedAt: stored.accessedAt || "",
  } as Reference;
}

/** A stored template whose name and body are texts, as the editor and the renderer read them. */
export function normalizeTemplate(stored: Record<string, unknown>): CitationTemplate {
  return { ...stored, name: storedText(stored.name), body: storedText(stored.body) } as CitationTemplate;
}

function normalizeTemplates(stored: unknown): CitationTemplate[] {
  const templates: CitationTemplate[] = Array.isArray(stored)
    ? stored.map((template) => (isRecord(template) ? normalizeTemplate(template) : template))
    : copyDefaultTemplates();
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

/**
 * Brings a parsed stored document into the current shape, supplying defaults.
 * Throws when the document cannot be read as one (for example an entry that is not a record).
 */
export function normalizeStateDocument(stored: unknown): AppState {
  if (!isRecord(stored)) throw new TypeError("stored state is not a record");
  const storedReferences = stored.references === undefined ? [] : stored.references;
  if (!Array.isArray(storedReferences)) throw new TypeError("stored references are not a list");
  const references = storedReferences
    .filter((reference) => !(isRecord(reference) && reference.id === demoReferenceId))
    .map(normalizeReference);
  const templates = normalizeTemplates(stored.templates);
  const settings = { ...defaultSettings, ...(isRecord(stored.settings) ? stored.settings : {}) } as Settings;
  return { references, templates, settings };
}

/** Parses and normalises a stored text; throws when it is not a readable document. */
export function parseStateDocument(text: string): AppState {
  return normalizeStateDocument(JSON.parse(text));
}

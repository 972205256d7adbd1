import type { AppView, CitationTemplate, LookupHit, OcrPrompt, Reference, Settings } from "./types";

export type ReferencesUpdate = Reference[] | ((latest: Reference[]) => Reference[]);

/** The root component's state and setters, as handed to one long-running operation. */
export interface AppContext {
  references: Reference[];
  templates: CitationTemplate[];
  settings: Settings;
  refItem: Reference | undefined;
  setRefs: (next: ReferencesUpdate) => void;
  setTemplates: (templates: CitationTemplate[]) => void;
  setSettings: (settings: Settings) => void;
  /** Merges the patch into the entry selected when the context was made, in the latest list. */
  update: (patch: Partial<Reference>) => void;
  setView: (view: AppView) => void;
  setSelectedId: (id: string | undefined) => void;
  showToast: (message: string) => void;
  /**
   * Resolves once the state, with every change made before the call, is stored: in the database
   * copy inside the host, in local storage outside it.
   */
  changesStored: () => Promise<void>;
  setBusy: (text: string) => void;
  setExternalHits: (hits: LookupHit[]) => void;
  setOcrPrompt: (prompt: OcrPrompt | undefined) => void;
}

/**
 * The list with the patch merged into the entry of that id and its `updatedAt` set to `now`;
 * the same list when no entry has the id (it was deleted meanwhile).
 */
export function patchReference(
  references: Reference[],
  id: string | undefined,
  patch: Partial<Reference>,
  now: string,
): Reference[] {
  const index = id === undefined ? -1 : references.findIndex((reference) => reference.id === id);
  if (index < 0) return references;
  const next = [...references];
  next[index] = { ...references[index], ...patch, updatedAt: now };
  return next;
}

/** The context's `update`, bound to the id selected when the operation is handed out. */
export function createUpdate(
  selectedId: string | undefined,
  setRefs: AppContext["setRefs"],
): AppContext["update"] {
  return (patch) => setRefs((latest) => patchReference(latest, selectedId, patch, new Date().toISOString()));
}

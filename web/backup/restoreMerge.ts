import type { BackupManifest, CitationTemplate, Reference, Settings } from "../store/types";
import { checkedSettings } from "../store/settingsCheck";
import { normalizeTemplate } from "../store/stateDocument";
import { isRecord } from "./isRecord";

function withoutIds<T extends { id: string }>(items: T[], taken: T[]): T[] {
  const ids = new Set(taken.map((item) => item.id));
  return items.filter((item) => !ids.has(item.id));
}

/** The archive's entries first, then the library's entries it lacks; nothing is ever removed. */
export function mergeReferences(current: Reference[], restored: Reference[]): Reference[] {
  return [...restored, ...withoutIds(current, restored)];
}

// Archives from elsewhere may lack a templates list or a settings record; the library's own then
// stay as they are.

export function mergeTemplates(current: CitationTemplate[], manifest: BackupManifest): CitationTemplate[] {
  const restored: unknown[] = Array.isArray(manifest.templates) ? manifest.templates : [];
  const templates = restored.filter(isRecord).map(normalizeTemplate);
  return [...templates, ...withoutIds(current, templates)];
}

/** The archive's settings laid over the library's, each checked; keys this version does not know are left out. */
export function mergeSettings(current: Settings, manifest: BackupManifest): Settings {
  return isRecord(manifest.settings) ? checkedSettings(current, manifest.settings, "drop") : current;
}

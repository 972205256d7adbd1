import { lastPatchedPlace, notePatched, patchedPlaces } from "../../store/entryLineage";
import type { CitationTemplate, Reference } from "../../store/types";
import { splitTagText, uniqueInOrder } from "../shared/tagText";

export type BulkTagMode = "add" | "remove";

/** Every distinct tag, in plain code-unit order. */
export function allTagsOf(references: readonly Reference[]): string[] {
  const tags = new Set<string>();
  for (const reference of references) for (const tag of reference.tags) tags.add(tag);
  return [...tags].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

/** Whether two libraries hold the same tag lists, by identity, entry by entry: their tags are the same. */
export function sameTagLists(kept: readonly Reference[], next: readonly Reference[]): boolean {
  // A memo keystroke replaced one entry: only that one needs a look.
  const places = patchedPlaces(kept, next);
  if (places?.every((index) => kept[index].tags === next[index].tags)) return true;
  if (kept.length !== next.length) return false;
  for (let index = 0; index < kept.length; index++) if (kept[index].tags !== next[index].tags) return false;
  return true;
}

/** The entries' ids, in order. */
export function idsOf(references: readonly Reference[]): string[] {
  return references.map((reference) => reference.id);
}

/** Whether the entries carry exactly these ids, in this order; `from` made `ids`, when known. */
export function sameIds(ids: readonly string[], references: readonly Reference[], from?: readonly Reference[]): boolean {
  const places = from && patchedPlaces(from, references);
  if (places?.every((index) => references[index].id === ids[index])) return true;
  if (ids.length !== references.length) return false;
  for (let index = 0; index < ids.length; index++) if (ids[index] !== references[index].id) return false;
  return true;
}

/** The entries chosen for the reference list, in library order. */
export function selectedEntries(references: readonly Reference[]): Reference[] {
  return references.filter((reference) => reference.citeSelected);
}

/**
 * Whether the chosen entries of the library are exactly these records, in this order; `from` is
 * the library they were chosen from, when known.
 */
export function sameSelection(selected: readonly Reference[], references: readonly Reference[], from?: readonly Reference[]): boolean {
  // Replacing entries that were not chosen, and still are not, leaves the choice as it was.
  const places = from && patchedPlaces(from, references);
  if (places?.every((index) => !from![index].citeSelected && !references[index].citeSelected)) return true;
  let at = 0;
  for (let index = 0; index < references.length; index++) {
    const reference = references[index];
    if (!reference.citeSelected) continue;
    if (at === selected.length || selected[at] !== reference) return false;
    at++;
  }
  return at === selected.length;
}

/**
 * The library with one entry changed and its edit time set, or the same library when no entry
 * has the id. Only the array and that entry are copied.
 */
export function withEntryPatched(references: Reference[], id: string, patch: Partial<Reference>, now: string): Reference[] {
  // Typing goes on in the entry patched last, so it is looked at before the whole library.
  const last = lastPatchedPlace(references);
  const index = last !== undefined && references[last]?.id === id ? last : references.findIndex((reference) => reference.id === id);
  if (index < 0) return references;
  const next = references.slice();
  next[index] = { ...references[index], ...patch, updatedAt: now };
  notePatched(next, references, index);
  return next;
}

/** The in-text templates marked default, in list order, at most two. */
export function inTextDefaults(templates: CitationTemplate[]): CitationTemplate[] {
  return templates
    .filter((template) => (template.kind === "citation" || template.kind === "citationPage") && template.isDefault)
    .slice(0, 2);
}

/** Typed new tags win over the chosen existing tag; removing only ever uses the chosen one. */
export function bulkTagsToApply(mode: BulkTagMode, chosenTag: string, typedTags: string): string[] {
  if (mode === "add" && typedTags.trim() !== "") return splitTagText(typedTags);
  return chosenTag === "" ? [] : [chosenTag];
}

/**
 * The library updater that tags or untags every selected entry, or nothing when there is no tag
 * to apply.
 */
export function withTagsApplied(
  mode: BulkTagMode,
  chosenTag: string,
  typedTags: string,
): ((references: Reference[]) => Reference[]) | null {
  const tags = bulkTagsToApply(mode, chosenTag, typedTags);
  if (tags.length === 0) return null;
  return (references) => {
    const now = new Date().toISOString();
    return references.map((reference) => {
      if (!reference.citeSelected) return reference;
      const next =
        mode === "add"
          ? uniqueInOrder([...reference.tags, ...tags])
          : reference.tags.filter((tag) => !tags.includes(tag));
      return { ...reference, tags: next, updatedAt: now };
    });
  };
}

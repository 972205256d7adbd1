import type { Reference } from "../store/types";

export interface DistinctEntries {
  references: Reference[];
  /** For an entry given a new identifier: the identifier its PDF is stored under in the archive. */
  archivedIds: Map<string, unknown>;
}

/**
 * The archive's entries, each with an identifier of its own: one that is not a text, is empty or
 * repeats an earlier entry's is replaced by a new one, so that deleting one entry never takes
 * another with it. The entries are copied, never changed.
 */
export function distinctIdentifiers(entries: readonly Reference[], newId: () => string = () => crypto.randomUUID()): DistinctEntries {
  const seen = new Set<unknown>(entries.map((entry) => entry.id).filter((id) => typeof id === "string" && id !== ""));
  const kept = new Set<string>();
  const archivedIds = new Map<string, unknown>();
  const references = entries.map((entry) => {
    const id: unknown = entry.id;
    if (typeof id === "string" && id !== "" && !kept.has(id)) {
      kept.add(id);
      return entry;
    }
    let fresh = newId();
    while (seen.has(fresh)) fresh = newId();
    seen.add(fresh);
    archivedIds.set(fresh, id);
    return { ...entry, id: fresh };
  });
  return { references, archivedIds };
}

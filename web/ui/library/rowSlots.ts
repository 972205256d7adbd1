import { useLayoutEffect, useMemo, useRef } from "react";

/**
 * Gives every shown entry a slot: an entry keeps its slot for as long as it stays shown, and a slot
 * given up goes to a newly shown entry, lowest first. Rows are keyed by slot, so scrolling or a new
 * search fills the same elements with other entries instead of making new ones.
 */
export function assignSlots(previous: ReadonlyMap<string, number>, ids: readonly string[]): Map<string, number> {
  const next = new Map<string, number>();
  const taken = new Set<number>();
  for (const id of ids) {
    const slot = previous.get(id);
    if (slot === undefined) continue;
    next.set(id, slot);
    taken.add(slot);
  }
  let free = 0;
  for (const id of ids) {
    if (next.has(id)) continue;
    while (taken.has(free)) free++;
    next.set(id, free);
    taken.add(free);
  }
  return next;
}

/**
 * The slot of each shown entry, `ids` being the entries in the page this render; the assignment is
 * kept once committed, so a render that is dropped unfinished leaves the next one unaffected.
 */
export function useRowSlots(ids: readonly string[]): ReadonlyMap<string, number> {
  const committed = useRef<ReadonlyMap<string, number>>(new Map());
  const slots = useMemo(() => assignSlots(committed.current, ids), [ids]);
  useLayoutEffect(() => {
    committed.current = slots;
  }, [slots]);
  return slots;
}

import { useRef } from "react";
import { syncBibliographyOrder } from "../../citation/bibliography";
import type { Reference } from "../../store/types";

interface Kept {
  order: readonly string[];
  selection: ReadonlyMap<string, Reference>;
  synced: string[];
}

/**
 * The reference list's order kept in step with the selection as it renders: a change of the
 * selection starts from the order last shown (so an entry selected again goes to the end), a
 * reorder from the order it set. Worked out here rather than stored back from an effect, which
 * would render the screen once more after every change of the selection.
 */
export function useOrderInStep(order: readonly string[], selection: ReadonlyMap<string, Reference>): string[] {
  const kept = useRef<Kept | undefined>(undefined);
  let current = kept.current;
  if (current === undefined || current.order !== order) {
    current = { order, selection, synced: syncBibliographyOrder(order, selection) };
  } else if (current.selection !== selection) {
    current = { order, selection, synced: syncBibliographyOrder(current.synced, selection) };
  }
  kept.current = current;
  return current.synced;
}

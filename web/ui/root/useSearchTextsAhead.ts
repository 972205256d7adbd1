import { useEffect } from "react";
import type { Reference } from "../../store/types";
import { prepareSearchTexts } from "./searchFilter";

// Long enough for a burst of typing to end first; each later slice is one short task (WebKit took
// 30-40 ms for a slice of 1,000 entries, which a keystroke then waited for).
const quietMs = 500;
const sliceSize = 250;

/**
 * Once the library has been calm for a moment, makes the searchable texts of its entries, a slice
 * per task, so that the first search after start-up or after an edit does not pay for joining them
 * (after a change of every entry) or gathering them (after any change) in one keystroke.
 */
export function useSearchTextsAhead(references: readonly Reference[], enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return;
    const prepareSlice = () => {
      if (!prepareSearchTexts(references, sliceSize)) timer = window.setTimeout(prepareSlice, 0);
    };
    let timer = window.setTimeout(prepareSlice, quietMs);
    return () => window.clearTimeout(timer);
  }, [references, enabled]);
}

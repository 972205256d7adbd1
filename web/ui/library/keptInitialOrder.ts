import { initialBibliographyOrder } from "../../citation/bibliography";
import type { Reference } from "../../store/types";

// Outlives the screen: a return to the library while it is unchanged (from the settings, say)
// does not sort the selected entries again.
let kept: { references: readonly Reference[]; order: string[] } | undefined;

/** The reference list's first order for the library, the same array while the library is the same. */
export function keptInitialOrderOf(references: readonly Reference[]): string[] {
  if (kept?.references !== references) kept = { references, order: initialBibliographyOrder(references) };
  return kept.order;
}

import type { Reference } from "../../store/types";
import { allTagsOf, sameTagLists } from "./libraryRules";

// Outlives the screen: a return to the library finds the tags without a pass over every entry.
let kept: { references: readonly Reference[]; tags: string[] } | undefined;

/**
 * Every distinct tag of the library, the same array for as long as every entry keeps the tag list
 * it had (a memo keystroke, a return to the screen).
 */
export function keptTagsOf(references: readonly Reference[]): string[] {
  if (kept === undefined || (kept.references !== references && !sameTagLists(kept.references, references))) {
    kept = { references, tags: allTagsOf(references) };
  } else {
    kept = { references, tags: kept.tags };
  }
  return kept.tags;
}

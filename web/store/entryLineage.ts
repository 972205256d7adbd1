import type { Reference } from "./types";

interface Patch {
  base: WeakRef<readonly Reference[]>;
  index: number;
}

// Libraries are replaced, never changed, so what is noted of an array stays true. The earlier
// array is held weakly: a chain of keystrokes must not keep every library it went through.
const patches = new WeakMap<readonly Reference[], Patch>();

// Enough for the keystrokes one render can batch; a longer chain is simply compared in full.
const longestChain = 16;

/** Notes that `next` is `base` with only the entry at `index` replaced. */
export function notePatched(next: readonly Reference[], base: readonly Reference[], index: number): void {
  patches.set(next, { base: new WeakRef(base), index });
}

/**
 * The places at which `later` may differ from `earlier`, when `later` was made from it by
 * replacing single entries; undefined when that is not known (then every entry must be compared).
 * A place may be listed more than once.
 */
export function patchedPlaces(earlier: readonly Reference[], later: readonly Reference[]): number[] | undefined {
  const places: number[] = [];
  let current: readonly Reference[] | undefined = later;
  for (let step = 0; step <= longestChain && current !== undefined; step++) {
    if (current === earlier) return places;
    const patch = patches.get(current);
    if (patch === undefined) return undefined;
    places.push(patch.index);
    current = patch.base.deref();
  }
  return undefined;
}

/** Where the entry replaced last to make this array sits, when it was made by a patch. */
export function lastPatchedPlace(references: readonly Reference[]): number | undefined {
  return patches.get(references)?.index;
}

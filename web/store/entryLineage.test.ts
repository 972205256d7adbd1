import { describe, expect, it } from "vitest";
import { lastPatchedPlace, notePatched, patchedPlaces } from "./entryLineage";
import { createReference } from "./reference";
import type { Reference } from "./types";

function patched(references: readonly Reference[], index: number): Reference[] {
  const next = references.slice();
  next[index] = { ...references[index], memo: `${references[index].memo}あ` };
  notePatched(next, references, index);
  return next;
}

describe("patched places", () => {
  const library = [createReference(), createReference(), createReference()];
  const once = patched(library, 1);
  const twice = patched(once, 2);

  it.each<[string, readonly Reference[], readonly Reference[], number[] | undefined]>([
    ["the same array", library, library, []],
    ["one patch", library, once, [1]],
    ["two patches in a row", library, twice, [2, 1]],
    ["the later one asked for the earlier", twice, library, undefined],
    ["a copy made another way", library, [...once], undefined],
    ["an unrelated library", [createReference()], once, undefined],
  ])("%s", (_, earlier, later, places) => {
    expect(patchedPlaces(earlier, later)).toEqual(places);
  });

  it("gives up on a chain longer than one render batches, and names the place patched last", () => {
    let current: readonly Reference[] = library;
    for (let i = 0; i < 40; i++) current = patched(current, i % 3);
    expect(patchedPlaces(library, current)).toBeUndefined();
    expect(lastPatchedPlace(current)).toBe(39 % 3);
    expect(lastPatchedPlace(library)).toBeUndefined();
  });
});

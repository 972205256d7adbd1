import { describe, expect, it, vi } from "vitest";
import { createUpdate, patchReference, type ReferencesUpdate } from "./appContext";
import { createReference } from "./reference";
import type { Reference } from "./types";

const entry = (id: string, fields: Partial<Reference> = {}): Reference => ({
  ...createReference(), id, updatedAt: "2020-01-01T00:00:00.000Z", ...fields,
});

/** A stand-in for the root component's library state with React's setter semantics. */
function libraryState(initial: Reference[]) {
  let references = initial;
  const setRefs = (next: ReferencesUpdate) => {
    references = typeof next === "function" ? next(references) : next;
  };
  return { setRefs, current: () => references, edit: (change: (list: Reference[]) => Reference[]) => setRefs(change) };
}

describe("update", () => {
  it("merges into the entry selected when handed out, in the latest list, and stamps it", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-05-01T09:30:00.000Z"));
    try {
      const library = libraryState([entry("a"), entry("b")]);
      const update = createUpdate("a", library.setRefs);
      // Meanwhile the user edits another entry's memo.
      library.edit((list) => list.map((r) => (r.id === "b" ? { ...r, memo: "edited" } : r)));
      update({ title: "新しい題", updatedAt: "ignored" });
      const [a, b] = library.current();
      expect(a).toMatchObject({ title: "新しい題", updatedAt: "2026-05-01T09:30:00.000Z" });
      expect(b).toMatchObject({ memo: "edited", updatedAt: "2020-01-01T00:00:00.000Z" });
    } finally {
      vi.useRealTimers();
    }
  });

  it("changes nothing when its entry was deleted meanwhile", () => {
    const library = libraryState([entry("a"), entry("b")]);
    const update = createUpdate("a", library.setRefs);
    library.edit((list) => list.filter((r) => r.id !== "a"));
    const before = library.current();
    update({ title: "x" });
    expect(library.current()).toBe(before);
  });

  it("changes nothing without a selected entry", () => {
    const references = [entry("a")];
    expect(patchReference(references, undefined, { title: "x" }, "now")).toBe(references);
  });
});

it("replaces only the patched entry, leaving the others and the input list as they were", () => {
  const references = [entry("a"), entry("b")];
  const next = patchReference(references, "b", { year: "2024" }, "2026-01-01T00:00:00.000Z");
  expect(next).not.toBe(references);
  expect(next[0]).toBe(references[0]);
  expect(references[1].year).toBe("");
  expect(next[1]).toMatchObject({ id: "b", year: "2024" });
});

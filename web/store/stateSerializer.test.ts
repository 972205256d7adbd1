import fc from "fast-check";
import { expect, it } from "vitest";
import { notePatched } from "./entryLineage";
import { createReference } from "./reference";
import { createDefaultAppState } from "./stateDocument";
import { createStateSerializer } from "./stateSerializer";
import { codePoints } from "./textSplice";
import type { AppState, Reference } from "./types";

const reference = (title: string): Reference => ({ ...createReference(), title });

/** The library with one entry replaced, noted as such (as an edit of one entry in the list is). */
function patched(references: Reference[], index: number, fields: Partial<Reference>): Reference[] {
  const next = references.slice();
  next[index] = { ...references[index], ...fields };
  notePatched(next, references, index);
  return next;
}

it("is byte-identical to JSON.stringify of the three keys, also when entries are reused", () => {
  const serialize = createStateSerializer();
  fc.assert(
    fc.property(fc.array(fc.string({ unit: "grapheme" }), { maxLength: 6 }), fc.array(fc.string(), { maxLength: 6 }), (firstTitles, laterTitles) => {
      const base = createDefaultAppState();
      const first: AppState = { ...base, references: firstTitles.map(reference) };
      expect(serialize(first).text).toBe(JSON.stringify({ references: first.references, templates: first.templates, settings: first.settings }));
      // Keep some entries by identity, replace others, and add new ones.
      const later: AppState = {
        ...first,
        references: [...laterTitles.map(reference), ...first.references.filter((_, i) => i % 2 === 0)],
        settings: { ...first.settings, ocrMode: "off" },
      };
      expect(serialize(later).text).toBe(JSON.stringify({ references: later.references, templates: later.templates, settings: later.settings }));
    }),
  );
});

it("writes keys in document order even if the record lists them otherwise", () => {
  const state = createDefaultAppState();
  const shuffled = { settings: state.settings, templates: state.templates, references: [] } as AppState;
  expect(createStateSerializer()(shuffled).text.startsWith('{"references":[],"templates":[')).toBe(true);
});

it("picks up a replaced entry rather than its cached text", () => {
  const serialize = createStateSerializer();
  const entry = reference("old");
  const state = { ...createDefaultAppState(), references: [entry] };
  serialize(state);
  const replaced = { ...state, references: [{ ...entry, title: "new" }] };
  expect(serialize(replaced).text).toContain('"title":"new"');
});

it("takes what was prepared ahead from its cache: entries of the range, and blocks that end within it", () => {
  const titlesAfterPreparing = (ranges: Array<[number, number]>) => {
    const serialize = createStateSerializer();
    const references = Array.from({ length: 5 }, (_, i) => reference(`文献${i}`));
    for (const [from, to] of ranges) serialize.prepare(references, from, to);
    // Entries are never changed in place; changing them here shows which texts came from the cache.
    for (const entry of references) entry.title = "後";
    return JSON.parse(serialize({ ...createDefaultAppState(), references }).text).references.map((r: Reference) => r.title);
  };
  expect(titlesAfterPreparing([[1, 3]])).toEqual(["後", "文献1", "文献2", "後", "後"]);
  expect(titlesAfterPreparing([[1, 3], [3, 99]])).toEqual(["文献0", "文献1", "文献2", "文献3", "文献4"]);
});

// A save spread over tasks prepares its entries and blocks ahead in slices that need not meet the blocks.
it.each([
  ["serialised at once", 0],
  ["prepared ahead in slices", 100],
])("stays byte-identical across many blocks of entries as the library is edited, grown and shrunk, %s", (_, slice) => {
  const serialize = createStateSerializer();
  const base = createDefaultAppState();
  const expected = (references: Reference[]) => JSON.stringify({ references, templates: base.templates, settings: base.settings });
  // Characters outside the basic plane, and a lone half of a pair, which JSON writes as an escape.
  let references = Array.from({ length: 600 }, (_, i) => reference(i % 7 === 0 ? `𠮷野${i}\uD842` : `文献${i}`));
  const edits: Array<[string, (current: Reference[]) => Reference[]]> = [
    ["unchanged", (current) => current],
    ["one entry in the middle replaced", (current) => current.map((r, i) => (i === 300 ? { ...r, memo: "メモ" } : r))],
    ["one entry patched", (current) => patched(current, 10, { memo: "打鍵" })],
    ["entries of two blocks patched in one batch", (current) => patched(patched(current, 5, { memo: "一" }), 400, { memo: "二" })],
    ["the last entry removed", (current) => current.slice(0, -1)],
    ["cut to exactly two blocks", (current) => current.slice(0, 512)],
    ["one entry added after them", (current) => [...current, reference("末尾")]],
    ["one entry added first", (current) => [reference("先頭"), ...current]],
    ["two neighbours swapped", (current) => [current[1], current[0], ...current.slice(2)]],
    ["emptied", () => []],
    ["refilled", () => references.slice(0, 300)],
  ];
  let previousPieces = serialize({ ...base, references }).pieces;
  for (const [name, edit] of edits) {
    const before = references;
    references = edit(references);
    for (let from = 0; slice > 0 && from < references.length; from += slice) serialize.prepare(references, from, from + slice);
    const { text, pieces, lengths } = serialize({ ...base, references });
    expect(text, name).toBe(expected(references));
    expect(pieces.join(""), name).toBe(text);
    expect(lengths, name).toEqual(pieces.map(codePoints));
    // A block whose entries all stayed in place is handed on as the same string.
    const kept = pieces.slice(1, -1).filter((piece, block) => {
      const start = block * 256;
      const same = references.slice(start, start + 256).every((entry, i) => entry === before[start + i]);
      return same && references.length === before.length && piece !== previousPieces[block + 1];
    });
    expect(kept, name).toEqual([]);
    previousPieces = pieces;
  }
});

import { describe, expect, it } from "vitest";
import { parseStateDocument } from "./stateDocument";

function loadedAuthors(authors: unknown): unknown {
  return parseStateDocument(JSON.stringify({ references: [{ id: "x", authors }] })).state.references[0].authors;
}

describe("stored authors of the wrong shape", () => {
  it.each<[string, unknown, unknown]>([
    ["a text instead of a list", "山田 太郎", []],
    ["a record instead of a list", { displayName: "山田" }, []],
    ["a missing list", undefined, []],
    ["entries that are not records", [null, "山田", 3, ["x"]], []],
    [
      "names that are not texts",
      [{ familyName: 3, givenName: null, displayName: ["山田"] }],
      [{ familyName: "3", givenName: "", displayName: "" }],
    ],
  ])("load as a list of authors with text names: %s", (_, stored, expected) => {
    expect(loadedAuthors(stored)).toEqual(expected);
  });

  it("keep sound authors, and their other keys, as stored", () => {
    const authors = [{ familyName: "山田", givenName: "太郎", displayName: "山田 太郎", note: "x" }];
    expect(loadedAuthors(authors)).toEqual(authors);
  });
});

function loadedCandidates(candidates: unknown): unknown {
  return parseStateDocument(JSON.stringify({ references: [{ id: "x", candidates }] })).state.references[0].candidates;
}

describe("stored candidates of the wrong shape", () => {
  const title = { value: "題", source: "pdf", confidence: "low" };

  it.each<[string, unknown, unknown]>([
    ["null", null, {}],
    ["a text", "x", {}],
    ["a missing map", undefined, {}],
    ["a field holding a text", { title: "x", year: [title] }, { title: [], year: [title] }],
    ["a list with entries that are not records", { title: [null, 3, title] }, { title: [title] }],
  ])("load as a map of candidate lists: %s", (_, stored, expected) => {
    expect(loadedCandidates(stored)).toEqual(expected);
  });
});

describe("stored templates whose name or body is not a text", () => {
  it("load with empty texts in their place, every other key as stored", () => {
    const stored = [
      { id: "c", kind: "citation", isDefault: true, name: { ja: "引用" }, body: ["（[著者姓]）"] },
      { id: "b", kind: "bibliography", name: "自作", body: null, note: "x" },
    ];
    const { templates } = parseStateDocument(JSON.stringify({ templates: stored })).state;
    expect(templates.slice(0, 2)).toEqual([
      { id: "c", kind: "citation", isDefault: true, name: "", body: "" },
      { id: "b", kind: "bibliography", name: "自作", body: "", note: "x", isDefault: true },
    ]);
  });
});


describe("stored values nested too deep to save", () => {
  const deep = `${"[".repeat(200_000)}${"]".repeat(200_000)}`;
  const shallow = { levels: [[["kept"]]] };
  const text =
    `{"references":[{"id":"a","title":"題","extra":${deep},"kept":${JSON.stringify(shallow)},` +
    `"authors":[{"familyName":"山田","note":${deep}}],"candidates":{"title":[{"value":"v","x":${deep}},{"value":"w"}]},` +
    `"memo":${deep}}],"templates":[{"id":"b","kind":"bibliography","name":"n","body":"b","extra":${deep}}],` +
    `"settings":{"ocrMode":"auto","extra":${deep},"kept":1}}`;

  it("are left out, so that the document loaded saves again; bounded ones stay", () => {
    const { state } = parseStateDocument(text);
    const [entry] = state.references as unknown as Record<string, unknown>[];
    expect(() => JSON.stringify(state)).not.toThrow();
    expect(entry).not.toHaveProperty("extra");
    expect(entry.kept).toEqual(shallow);
    expect(entry.memo).toBe("");
    expect(entry.authors).toEqual([{ familyName: "山田", givenName: "", displayName: "" }]);
    expect(entry.candidates).toEqual({ title: [{ value: "w" }] });
    expect(state.templates[0]).not.toHaveProperty("extra");
    expect(state.settings).toMatchObject({ ocrMode: "auto", kept: 1 });
    expect(state.settings).not.toHaveProperty("extra");
  });
});

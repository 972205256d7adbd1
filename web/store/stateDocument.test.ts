import { describe, expect, it } from "vitest";
import { defaultTemplates } from "./defaultTemplates";
import { createDefaultAppState, defaultSettings, parseStateDocument } from "./stateDocument";
import type { AppState, CitationTemplate } from "./types";

const template = (id: string, kind: CitationTemplate["kind"], isDefault?: boolean): CitationTemplate => ({
  id, name: id, kind, body: `[${id}]`, ...(isDefault === undefined ? {} : { isDefault }),
});
const load = (stored: unknown): AppState => parseStateDocument(JSON.stringify(stored)).state;

const blankEntry = {
  id: "", title: "", year: "", journal: "", volume: "", issue: "", pages: "", doi: "", publisher: "", url: "",
  accessedAt: "", documentType: "", language: "", memo: "", status: "", createdAt: "", updatedAt: "",
  authors: [], candidates: {}, tags: [], citeSelected: false,
};

describe("parseStateDocument", () => {
  it("fills missing entry fields and drops the demo entry", () => {
    const state = load({ references: [{ id: "demo-1" }, { id: "x", title: "T", url: "", citeSelected: 1 }, { id: "y", tags: "a" }] });
    expect(state.references).toEqual([
      { ...blankEntry, id: "x", title: "T", citeSelected: true },
      { ...blankEntry, id: "y" },
    ]);
  });

  it.each<[string, unknown, string]>([
    ["a text stays", "題名", "題名"],
    ["a whole number becomes its decimal text", 1998, "1998"],
    ["a fraction becomes its decimal text", 2.5, "2.5"],
    ["zero is not empty", 0, "0"],
    ["null is empty", null, ""],
    ["true is empty", true, ""],
    ["a list is empty", ["題名"], ""],
    ["a record is empty", { ja: "題名" }, ""],
  ])("loads a text field of another type as text: %s", (_, stored, expected) => {
    const [reference] = load({ references: [{ id: 7, title: stored, year: stored, memo: stored, pdfName: stored }] }).references;
    expect([reference.title, reference.year, reference.memo, reference.pdfName]).toEqual([expected, expected, expected, expected]);
    expect(reference.id).toBe("7");
  });

  it("leaves optional text fields absent when they were never stored", () => {
    const [reference] = load({ references: [{ id: "x" }] }).references;
    expect(reference).not.toHaveProperty("pdfName");
    expect(reference).not.toHaveProperty("fileHash");
  });

  it("keeps text and number tags as texts and leaves out the rest", () => {
    const [reference] = load({ references: [{ id: "x", tags: ["史料", 1920, null, { a: 1 }, ""] }] }).references;
    expect(reference.tags).toEqual(["史料", "1920", ""]);
  });

  it.each<[string, unknown, string[], number]>([
    ["one entry that is null", { references: [{ id: "a" }, null, { id: "b" }] }, ["a", "b"], 1],
    ["entries of every other kind", { references: ["x", 3, [{ id: "c" }], true, { id: "a" }] }, ["a"], 4],
    ["nothing but damaged entries", { references: [null, null] }, [], 2],
    ["a template that is not a record", { references: [{ id: "a" }], templates: [null, { id: "t", kind: "citation", body: "" }] }, ["a"], 1],
    ["the demo entry, which is no damage", { references: [{ id: "demo-1" }, { id: "a" }] }, ["a"], 0],
  ])("leaves out list items that are not records one by one: %s", (_, stored, ids, leftOut) => {
    const loaded = parseStateDocument(JSON.stringify(stored));
    expect(loaded.state.references.map((reference) => reference.id)).toEqual(ids);
    expect(loaded.leftOut).toBe(leftOut);
  });

  describe("an entry stored in shape, and the same entry off in one place", () => {
    const inShape = {
      ...blankEntry,
      id: "x",
      extra: { a: 1 },
      authors: [{ familyName: "山田", givenName: "太郎", displayName: "山田 太郎", role: "編" }],
      candidates: { title: [{ value: "候補", source: "NDL" }] },
      tags: ["史料"],
      pdfName: "a.pdf",
    };

    it("reads as stored, field order and unknown fields included", () => {
      expect(JSON.stringify(load({ references: [inShape] }).references[0])).toBe(JSON.stringify(inShape));
    });

    it.each<[string, Record<string, unknown>, (reference: AppState["references"][number]) => unknown, unknown]>([
      ["an author's name is a number", { authors: [{ ...inShape.authors[0], givenName: 3 }] }, (r) => r.authors[0].givenName, "3"],
      ["an author is not a record", { authors: [inShape.authors[0], "山田"] }, (r) => r.authors.length, 1],
      ["a candidate is not a record", { candidates: { title: [null, { value: "候補" }] } }, (r) => r.candidates.title, [{ value: "候補" }]],
      ["a field's candidates are not a list", { candidates: { title: "候補" } }, (r) => r.candidates.title, []],
      ["a tag is a number", { tags: ["史料", 1920] }, (r) => r.tags, ["史料", "1920"]],
      ["an optional text is a number", { pdfName: 7 }, (r) => r.pdfName, "7"],
      ["a text field is missing", { memo: undefined }, (r) => r.memo, ""],
      ["the citation mark is not a boolean", { citeSelected: 1 }, (r) => r.citeSelected, true],
    ])("is normalised when %s", (_, change, read, expected) => {
      const [reference] = load({ references: [{ ...inShape, ...change }] }).references;
      expect(read(reference)).toEqual(expected);
    });
  });

  it("keeps unknown entry fields as stored", () => {
    const state = load({ references: [{ id: "x", tags: ["t"], extra: { a: 1 }, memo: "m" }] });
    expect(state.references[0]).toMatchObject({ tags: ["t"], extra: { a: 1 }, memo: "m" });
  });

  it.each<[string, unknown, string[], string | undefined]>([
    ["missing templates give the defaults", undefined, ["jp", "apa", "min", "cite", "cite-page"], "jp"],
    ["a list without citationPage gets cite-page appended", [template("b", "bibliography", true), template("c", "citation")], ["b", "c", "cite-page"], "b"],
    ["a list without bibliography gets jp appended, then marked", [template("c", "citation"), template("p", "citationPage")], ["c", "p", "jp"], "jp"],
    ["unmarked bibliography templates: the first is marked", [template("c", "citation"), template("b1", "bibliography"), template("b2", "bibliography", false)], ["c", "b1", "b2", "cite-page"], "b1"],
  ])("%s", (_, templates, ids, defaultBibliography) => {
    const state = load({ templates });
    expect(state.templates.map((t) => t.id)).toEqual(ids);
    expect(state.templates.filter((t) => t.kind === "bibliography" && t.isDefault).map((t) => t.id)).toEqual(
      defaultBibliography ? [defaultBibliography] : [],
    );
  });

  it("gives citation templates no default mark on load", () => {
    const state = load({ templates: [template("b", "bibliography", true), template("c", "citation"), template("p", "citationPage")] });
    expect(state.templates.find((t) => t.id === "c")?.isDefault).toBeUndefined();
  });

  it("never changes the shared default templates", () => {
    const before = JSON.stringify(defaultTemplates);
    load({ templates: [template("c", "citation"), template("p", "citationPage")] }).templates[2].name = "changed";
    expect(JSON.stringify(defaultTemplates)).toBe(before);
  });

  it("lays stored settings over the defaults and keeps unknown keys", () => {
    expect(load({ settings: { ocrMode: "off", future: 1 } }).settings).toEqual({ ...defaultSettings, ocrMode: "off", future: 1 });
    expect(load({ settings: "nonsense" }).settings).toEqual(defaultSettings);
  });

  it.each([
    ["not JSON", "{"],
    ["the empty text", ""],
    ["references that are not a list", JSON.stringify({ references: 5 })],
    ["a document that is not a record", "null"],
  ])("rejects %s", (_, text) => {
    expect(() => parseStateDocument(text)).toThrow();
  });
});

it("makes a fresh default document each time", () => {
  const first = createDefaultAppState();
  const second = createDefaultAppState();
  expect(first).toEqual(second);
  expect(first.templates[0]).not.toBe(second.templates[0]);
  expect(first.settings).not.toBe(second.settings);
  expect(first.templates.map((t) => t.id)).toEqual(["jp", "apa", "min", "cite", "cite-page"]);
});

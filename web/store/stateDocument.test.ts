import { describe, expect, it } from "vitest";
import { defaultTemplates } from "./defaultTemplates";
import { createDefaultAppState, defaultSettings, parseStateDocument } from "./stateDocument";
import type { AppState, CitationTemplate } from "./types";

const template = (id: string, kind: CitationTemplate["kind"], isDefault?: boolean): CitationTemplate => ({
  id, name: id, kind, body: `[${id}]`, ...(isDefault === undefined ? {} : { isDefault }),
});
const load = (stored: unknown): AppState => parseStateDocument(JSON.stringify(stored));

describe("parseStateDocument", () => {
  it("fills missing entry fields and drops the demo entry", () => {
    const state = load({ references: [{ id: "demo-1" }, { id: "x", title: "T", url: "", citeSelected: 1 }, { id: "y", tags: "a" }] });
    expect(state.references).toEqual([
      { id: "x", title: "T", url: "", citeSelected: true, authors: [], candidates: {}, tags: [], accessedAt: "" },
      { id: "y", authors: [], candidates: {}, tags: [], citeSelected: false, url: "", accessedAt: "" },
    ]);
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
    ["an entry that is not a record", JSON.stringify({ references: [null] })],
    ["an entry that is a text", JSON.stringify({ references: ["x"] })],
    ["references that are not a list", JSON.stringify({ references: 5 })],
    ["a template that is not a record", JSON.stringify({ templates: [null] })],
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

import { describe, expect, it } from "vitest";
import { createReference } from "../store/reference";
import { parseStateDocument } from "../store/stateDocument";
import type { Author, BibliographySortOrder, CitationTemplate, Reference } from "../store/types";
import {
  bibliographySortOrders,
  bibliographyText,
  formatBibliography,
  initialBibliographyOrder,
  listEntries,
  selectionById,
  sortBibliography,
} from "./bibliography";
import { copyDefaultTemplates } from "./templates";

const person = (displayName: string, familyName = ""): Author => ({ familyName, givenName: "", displayName });

function entry(id: string, fields: Partial<Reference> = {}): Reference {
  return { ...createReference(), id, citeSelected: true, ...fields };
}

describe("initialBibliographyOrder", () => {
  it("takes selected entries by author key with the default ja comparison, ties in library order", () => {
    const references = [
      entry("b1", { authors: [person("鈴木 一郎", "鈴木")] }),
      entry("off", { citeSelected: false, authors: [person("あ", "あ")] }),
      entry("a1", { authors: [person("Anon", "")] }),
      entry("b2", { authors: [person("鈴木 二郎", "鈴木")] }),
      entry("t", { title: "あいう" }),
    ];
    expect(initialBibliographyOrder(references)).toEqual(["a1", "t", "b1", "b2"]);
  });

  it("orders entries stored with numbers or nothing for their texts, as a foreign backup may hold them", () => {
    const stored = { references: [{ id: "n", title: 1920, citeSelected: true }, { id: "m", citeSelected: true, authors: [{ familyName: 3 }] }, { id: "t", title: "あ", citeSelected: true }] };
    const { references } = parseStateDocument(JSON.stringify(stored)).state;
    expect(initialBibliographyOrder(references)).toEqual(["n", "m", "t"]);
    for (const [order] of bibliographySortOrders) expect(sortBibliography(["n", "m", "t"], references, order)).toHaveLength(3);
  });

  it("compares digit runs digit by digit, unlike the titleJa order", () => {
    const references = [entry("two", { title: "研究2" }), entry("ten", { title: "研究10" })];
    expect(initialBibliographyOrder(references)).toEqual(["ten", "two"]);
    expect(sortBibliography(["ten", "two"], references, "titleJa")).toEqual(["two", "ten"]);
  });
});

describe("listEntries", () => {
  const references = [entry("a"), entry("b"), entry("c", { citeSelected: false }), entry("d")];

  it("lists only existing selected entries, in the order's sequence", () => {
    expect(listEntries(["d", "c", "gone", "a"], selectionById(references)).map((r) => r.id)).toEqual(["d", "a"]);
  });
});

describe("sortBibliography", () => {
  const references = [
    entry("suzuki2021", { authors: [person("鈴木", "鈴木")], year: "2021", title: "Beta" }),
    entry("noYear", { authors: [person("smith", "smith")], year: "", title: "alpha 10" }),
    entry("suzuki2019a", { authors: [person("鈴木", "鈴木")], year: "2019", title: "gamma" }),
    entry("Smith2020", { authors: [person("Smith", "Smith")], year: "2020", title: "alpha 2" }),
    entry("suzuki2019b", { authors: [person("鈴木", "鈴木")], year: " 2019 ", title: "Alpha 2" }),
    entry("untitled", { authors: [], year: "2000", title: "あ" }),
  ];
  const current = ["suzuki2019b", "suzuki2021", "untitled", "Smith2020", "noYear", "suzuki2019a"];

  it.each<[BibliographySortOrder, string[]]>([
    ["authorJa", ["noYear", "Smith2020", "untitled", "suzuki2019b", "suzuki2019a", "suzuki2021"]],
    ["authorAbc", ["noYear", "Smith2020", "untitled", "suzuki2019b", "suzuki2019a", "suzuki2021"]],
    ["library", ["suzuki2021", "noYear", "suzuki2019a", "Smith2020", "suzuki2019b", "untitled"]],
    ["yearAsc", ["noYear", "untitled", "suzuki2019b", "suzuki2019a", "Smith2020", "suzuki2021"]],
    ["yearDesc", ["suzuki2021", "Smith2020", "suzuki2019b", "suzuki2019a", "untitled", "noYear"]],
    ["titleJa", ["suzuki2019b", "Smith2020", "noYear", "suzuki2021", "suzuki2019a", "untitled"]],
    ["titleAbc", ["suzuki2019b", "Smith2020", "noYear", "suzuki2021", "suzuki2019a", "untitled"]],
  ])("%s, stable from the current order", (sortOrder, expected) => {
    expect(sortBibliography(current, references, sortOrder)).toEqual(expected);
  });

  it("breaks author ties by the older year, then keeps the current order", () => {
    const sameAuthor = [
      entry("late", { authors: [person("A", "A")], year: "2010" }),
      entry("early2", { authors: [person("a", "a")], year: "2000" }),
      entry("early1", { authors: [person("A", "A")], year: "2000" }),
    ];
    expect(sortBibliography(["late", "early1", "early2"], sameAuthor, "authorJa")).toEqual(["early1", "early2", "late"]);
    expect(sortBibliography(["late", "early2", "early1"], sameAuthor, "authorAbc")).toEqual(["early2", "early1", "late"]);
  });

  it.each(["0x10", "1e3", "2020年", "Infinity"])("treats the year %j as a tie with every year", (year) => {
    const years = [entry("odd", { year }), entry("five", { year: "5" })];
    expect(sortBibliography(["odd", "five"], years, "yearAsc")).toEqual(["odd", "five"]);
    expect(sortBibliography(["odd", "five"], years, "yearDesc")).toEqual(["odd", "five"]);
  });

  it("sorts an empty list to an empty order", () => {
    expect(sortBibliography([], references, "authorJa")).toEqual([]);
  });
});

describe("formatBibliography", () => {
  const references = [
    entry("1", { title: "一", year: "2001" }),
    entry("2", { title: "二", year: "2002" }),
    entry("3", { title: "三", year: "2003" }),
  ];

  it("formats with the default bibliography template and copies lines joined by line feeds", () => {
    expect(bibliographyText(references, copyDefaultTemplates())).toBe(
      "「一」、2001年、頁。\n「二」、2002年、頁。\n「三」、2003年、頁。",
    );
  });

  it("follows a change of the default template", () => {
    const templates: CitationTemplate[] = copyDefaultTemplates().map((t) =>
      t.kind === "bibliography" ? { ...t, isDefault: t.id === "min" } : t,
    );
    expect(formatBibliography(references, templates)).toEqual(["（2001）一", "（2002）二", "（2003）三"]);
  });

  it("gives nothing for an empty list", () => {
    expect(bibliographyText([], copyDefaultTemplates())).toBe("");
  });
});

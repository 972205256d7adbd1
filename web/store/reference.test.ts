import { describe, expect, it } from "vitest";
import { addFieldCandidate, bibliographicFields, createReference, referenceFingerprint } from "./reference";
import type { Author, FieldCandidate, Reference } from "./types";

const person = (displayName: string): Author => ({ familyName: "", givenName: "", displayName });

function entry(fields: Partial<Reference>): Reference {
  return { ...createReference(), ...fields };
}

describe("createReference", () => {
  it("makes every field of a new entry, in table order, without the optional ones", () => {
    const reference = createReference();
    expect(Object.keys(reference)).toEqual([
      "id", "title", "authors", "year", "journal", "volume", "issue", "pages", "doi", "publisher",
      "documentType", "language", "memo", "url", "accessedAt", "tags", "citeSelected", "status",
      "candidates", "createdAt", "updatedAt",
    ]);
    expect(reference).toMatchObject({
      title: "", authors: [], documentType: "雑誌論文", language: "日本語", tags: [],
      citeSelected: false, status: "unconfirmed", candidates: {},
    });
    expect(reference.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(reference.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Date.parse(reference.updatedAt) - Date.parse(reference.createdAt)).toBeLessThan(5);
  });

  it("gives a fresh id and fresh lists on every call", () => {
    const first = createReference();
    const second = createReference();
    expect(first.id).not.toBe(second.id);
    expect(first.authors).not.toBe(second.authors);
    expect(first.tags).not.toBe(second.tags);
    expect(first.candidates).not.toBe(second.candidates);
  });
});

describe("referenceFingerprint", () => {
  const example = entry({
    title: "『日本語学』の研究：序説",
    authors: [person("山田 太郎"), person("鈴木 花子")],
    year: "2020",
    journal: "国語学研究",
    volume: "3",
    issue: "12",
    pages: "1–20",
    doi: "10.1234/ＡＢＣ.5",
  });

  it("gives the comparison forms of the eight main fields as a compact JSON list", () => {
    expect(referenceFingerprint(example)).toBe(
      '["日本語学の研究序説","山田太郎鈴木花子","2020","国語学研究","3","12","120","101234abc5"]',
    );
  });

  it("is the list of eight empty texts for an empty entry", () => {
    expect(referenceFingerprint(createReference())).toBe('["","","","","","","",""]');
  });

  it.each<[string, Partial<Reference>]>([
    ["spacing, punctuation, width and case", { title: "日本語学 の研究 ― 序説！", doi: "10.1234/abc.5", pages: "1-20" }],
    ["where one author name ends and the next begins", { authors: [person("山田太郎鈴木花子")] }],
    ["fields outside the eight", { memo: "メモ", tags: ["a"], citeSelected: true, publisher: "出版社", url: "https://x.example/" }],
  ])("ignores differences in %s", (_, change) => {
    expect(referenceFingerprint({ ...example, ...change })).toBe(referenceFingerprint(example));
  });

  it("changes when a main field changes", () => {
    expect(referenceFingerprint({ ...example, volume: "4" })).not.toBe(referenceFingerprint(example));
  });
});

describe("addFieldCandidate", () => {
  const candidate = (value: string): FieldCandidate => ({ value, source: "pdf", confidence: "high" });

  it("appends in proposal order and keeps the map it was given", () => {
    const start = { year: [candidate("2019")] };
    const next = addFieldCandidate(start, "year", candidate("2020"));
    expect(next.year?.map((c) => c.value)).toEqual(["2019", "2020"]);
    expect(start.year).toHaveLength(1);
  });

  it("leaves the map unchanged for a repeated or empty value", () => {
    const start = { title: [candidate("題名")] };
    expect(addFieldCandidate(start, "title", { ...candidate("題名"), source: "ocr" })).toBe(start);
    expect(addFieldCandidate(start, "doi", candidate(""))).toBe(start);
  });
});

it("lists the ten single-text fields with their labels in screen order", () => {
  expect(bibliographicFields.map(([field]) => field)).toEqual([
    "title", "year", "journal", "volume", "issue", "pages", "doi", "publisher", "url", "accessedAt",
  ]);
  expect(bibliographicFields[0][1]).toBe("論文タイトル");
  expect(bibliographicFields[9][1]).toBe("閲覧日");
});

import { describe, expect, it } from "vitest";
import { author, entry } from "../testing/fixtures";
import { filterReferences } from "./searchFilter";

const library = [
  entry({
    id: "a",
    title: "Family Welfare",
    authors: [author("山田 太郎"), author("Smith")],
    year: "2020",
    journal: "社会福祉学",
    memo: "要確認メモ",
    tags: ["福祉", "家族"],
    url: "https://example.org/Page",
  }),
  entry({ id: "b", volume: "12", issue: "3", pages: "45", doi: "10.1/xyz", publisher: "出版社", pdfName: "hidden.pdf" }),
];

describe("filterReferences", () => {
  it.each([
    ["", ["a", "b"]],
    ["family", ["a"]],
    ["FAMILY WELFARE", ["a"]],
    ["山田 太郎 smith", ["a"]],
    ["2020", ["a"]],
    ["福祉学", ["a"]],
    ["確認メモ", ["a"]],
    ["福祉 家族", ["a"]],
    ["example.org/page", ["a"]],
    [" welfare", ["a"]],
    ["  welfare", []],
    [" family", []],
    ["xyz", []],
    ["出版社", []],
    ["hidden", []],
    ["45", []],
  ])("%j matches %j", (query, ids) => {
    expect(filterReferences(library, query).map((reference) => reference.id)).toEqual(ids);
  });

  it("lower-cases the same way in every locale", () => {
    const turkish = [entry({ id: "i", title: "İSTANBUL" })];
    expect(filterReferences(turkish, "i̇stanbul").map((r) => r.id)).toEqual(["i"]);
  });

  it("finds an edited entry by its new text only", () => {
    const before = [entry({ id: "m", memo: "旧いメモ" })];
    expect(filterReferences(before, "旧い").map((r) => r.id)).toEqual(["m"]);
    const after = [{ ...before[0], memo: "新しいメモ" }];
    expect(filterReferences(after, "旧い")).toEqual([]);
    expect(filterReferences(after, "新しい").map((r) => r.id)).toEqual(["m"]);
  });
});

import { describe, expect, it } from "vitest";
import { author, entry } from "../testing/fixtures";
import { filterReferences, prepareSearchTexts } from "./searchFilter";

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

  it.each([
    ["title", { title: "新題" }, "旧題"],
    ["authors", { authors: [author("新著者")] }, "旧著者"],
    ["journal", { journal: "新誌" }, "旧誌"],
    ["tags", { tags: ["新タグ"] }, "旧タグ"],
    ["url", { url: "https://example.org/新" }, "example.org/旧"],
    ["year", { year: "新" }, "旧年"],
  ])("after an edit of its %s, an entry is found by the new text only", (_field, edit, oldText) => {
    const base = entry({ id: "f", title: "旧題", authors: [author("旧著者")], year: "旧年", journal: "旧誌", tags: ["旧タグ"], url: "https://example.org/旧" });
    expect(filterReferences([base], oldText).map((r) => r.id)).toEqual(["f"]);
    // A copy that changed no searched field is found as before.
    expect(filterReferences([{ ...base, citeSelected: !base.citeSelected }], oldText).map((r) => r.id)).toEqual(["f"]);
    const edited = { ...base, ...edit };
    expect(filterReferences([edited], oldText)).toEqual([]);
    expect(filterReferences([edited], "新").map((r) => r.id)).toEqual(["f"]);
  });

  it("finds an edited entry by its new text only", () => {
    const before = [entry({ id: "m", memo: "旧いメモ" })];
    expect(filterReferences(before, "旧い").map((r) => r.id)).toEqual(["m"]);
    const after = [{ ...before[0], memo: "新しいメモ" }];
    expect(filterReferences(after, "旧い")).toEqual([]);
    expect(filterReferences(after, "新しい").map((r) => r.id)).toEqual(["m"]);
  });

  it("finds the same entries after their texts were prepared a slice at a time, and after a later edit", () => {
    const loaded = [...library];
    const slices: boolean[] = [];
    do slices.push(prepareSearchTexts(loaded, 1));
    while (!slices[slices.length - 1]);
    expect(slices).toEqual([false, true]);
    expect(filterReferences(loaded, "family").map((r) => r.id)).toEqual(["a"]);
    expect(filterReferences(loaded, "").map((r) => r.id)).toEqual(["a", "b"]);

    const edited = [loaded[0], { ...loaded[1], title: "新しい題" }];
    expect(prepareSearchTexts(edited, 1)).toBe(false);
    expect(filterReferences(edited, "新しい").map((r) => r.id)).toEqual(["b"]);
    expect(filterReferences(edited, "family").map((r) => r.id)).toEqual(["a"]);
    // The slices left over for the edited library find it searched already.
    expect(prepareSearchTexts(edited, 1)).toBe(true);
  });
});

import { describe, expect, it } from "vitest";
import { bigramSimilarity, countFilledFields, normalizeDoi, normalizeForMatch } from "./matching";
import type { LookupHit } from "../store/types";

describe("normalizeForMatch", () => {
  it.each([
    ["ＡＢＣ：テスト", "abcテスト"],
    ["「近代日本」の 宗教・国家（1）", "近代日本の宗教国家1"],
    ["、。！？・「」〜～$+=|", ""],
    ["ﾃｽﾄ\u3000データ\tー々", "テストデーター々"],
    // Full, locale-independent lower-casing: İ keeps its dot as a combining mark.
    ["İSTANBUL", "i̇stanbul"],
    ["a\u00a0b\u2028c\ufeffd", "abcd"],
  ])("%j → %j", (input, expected) => {
    expect(normalizeForMatch(input)).toBe(expected);
  });

  it("treats an absent text as empty", () => {
    expect(normalizeForMatch(undefined)).toBe("");
    expect(normalizeForMatch(null)).toBe("");
  });
});

describe("bigramSimilarity", () => {
  it.each([
    ["abc", "abc", 1],
    ["a", "a", 1],
    ["a", "b", 0],
    ["", "", 0],
    ["abc", "", 0],
    ["a", "ab", 0],
    ["aaaa", "aa", 0.5],
    ["abcd", "abce", 4 / 6],
    ["近代日本の宗教", "近代日本の宗教と国家", 0.8],
    // A character outside the BMP is two code units, so it yields bigrams of its own.
    ["𠮷野", "𠮷田", 2 / 4],
  ])("%j vs %j = %d", (first, second, expected) => {
    expect(bigramSimilarity(first, second)).toBeCloseTo(expected, 12);
    expect(bigramSimilarity(second, first)).toBeCloseTo(expected, 12);
  });
});

describe("normalizeDoi", () => {
  it.each([
    ["  HTTPS://DX.DOI.ORG/10.1234/ABC.5  ", "10.1234/abc.5"],
    ["http://doi.org/10.1/x", "10.1/x"],
    ["doi:10.1/X", "doi:10.1/x"],
    ["https://doi.org/10.1/x/", "10.1/x/"],
    ["https://www.doi.org/10.1/x", "https://www.doi.org/10.1/x"],
    ["10.1/x https://doi.org/", "10.1/x https://doi.org/"],
  ])("%j → %j", (input, expected) => {
    expect(normalizeDoi(input)).toBe(expected);
  });

  it("treats an absent text as empty", () => {
    expect(normalizeDoi(undefined)).toBe("");
  });
});

describe("countFilledFields", () => {
  const emptyHit: LookupHit = {
    title: "", authors: [], year: "", journal: "", volume: "", issue: "", pages: "", doi: "",
    publisher: "", url: "", matchScore: 0, matchReasons: [],
  };
  const author = { familyName: "A", givenName: "", displayName: "A" };

  it("counts title and authors but not the URL, score or reasons", () => {
    const hit = { ...emptyHit, title: "t", authors: [author, author], url: "https://x.example/", matchScore: 90, matchReasons: ["著者一致"] };
    expect(countFilledFields(hit)).toBe(2);
  });

  it("counts all nine fields when filled", () => {
    const full = { ...emptyHit, title: "t", authors: [author], year: "2020", journal: "j", volume: "1", issue: "2", pages: "3", doi: "d", publisher: "p" };
    expect(countFilledFields(full)).toBe(9);
    expect(countFilledFields(emptyHit)).toBe(0);
  });
});

import { describe, expect, it } from "vitest";
import { authorNamesMatch, scoreHit, titleSimilarity } from "./hitScore";

const weights = { title: 80, author: 10, year: 10 };

describe("scoreHit", () => {
  it.each([
    { similarity: 1, reasons: ["タイトル完全一致"], score: 80 },
    { similarity: 398 / 400, reasons: ["タイトル類似 100%"], score: 80 },
    { similarity: 0.994, reasons: ["タイトル類似 99%"], score: 80 },
    { similarity: 0.7, reasons: ["タイトル類似 70%"], score: 56 },
    { similarity: 0.6999, reasons: [], score: 56 },
    { similarity: 0.5, reasons: [], score: 40 },
  ])("title similarity $similarity", ({ similarity, reasons, score }) => {
    expect(scoreHit({ titleSimilarity: similarity, authorMatch: false, yearMatch: false }, weights)).toEqual({
      matchScore: score,
      matchReasons: reasons,
    });
  });

  it("rounds half up, caps where asked and lists the reasons in order", () => {
    const all = { titleSimilarity: 1, authorMatch: true, yearMatch: true };
    expect(scoreHit(all, { title: 85, author: 15, year: 5, cap: 100 })).toEqual({
      matchScore: 100,
      matchReasons: ["タイトル完全一致", "著者一致", "発行年一致"],
    });
    expect(scoreHit({ ...all, titleSimilarity: 0.75, journalSimilarity: 0.7 }, { title: 75, author: 10, year: 10, journal: 5 })).toEqual({
      matchScore: 80,
      matchReasons: ["タイトル類似 75%", "著者一致", "発行年一致", "誌名一致"],
    });
    expect(scoreHit({ titleSimilarity: 0.5625, authorMatch: false, yearMatch: false }, weights).matchScore).toBe(45);
    expect(scoreHit({ titleSimilarity: 0.69375, authorMatch: false, yearMatch: false }, weights).matchScore).toBe(56);
  });
});

describe("titleSimilarity and authorNamesMatch", () => {
  it("compare in comparison form", () => {
    expect(titleSimilarity("「近代日本」の 宗教・国家（1）", "近代日本の宗教国家1")).toBe(1);
    expect(authorNamesMatch("山田　太郎", ["Tanaka", "山田太郎（編）"])).toBe(true);
    expect(authorNamesMatch("山田太郎", ["山田"])).toBe(true);
    expect(authorNamesMatch("・", ["・"])).toBe(false);
    expect(authorNamesMatch("山田", ["", "（）"])).toBe(false);
  });
});

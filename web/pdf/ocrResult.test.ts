import { describe, expect, it } from "vitest";
import type { CandidateMap } from "../store/types";
import { LAYOUT_TITLE_EVIDENCE, ocrPageNumbers, withLayoutTitles } from "./ocrResult";

describe("OCR page list", () => {
  it.each([
    [1, [1]],
    [2, [1, 2]],
    [3, [1, 2, 3]],
    [4, [1, 2, 3, 4]],
    [5, [1, 2, 3, 4, 5]],
    [6, [1, 2, 3, 5, 6]],
    [20, [1, 2, 3, 19, 20]],
  ])("%i pages read %j", (count, pages) => {
    expect(ocrPageNumbers(count)).toEqual(pages);
  });
});

describe("layout titles among the OCR title candidates", () => {
  const textTitle = (value: string): CandidateMap => ({
    title: [{ value, source: "ocr", confidence: "low", page: 1, evidence: value }],
    year: [{ value: "2019", source: "ocr", confidence: "low" }],
  });
  const layout = (value: string) => ({ value, source: "ocr", confidence: "low", page: 1, evidence: LAYOUT_TITLE_EVIDENCE });

  it("drops a text-based title that the layout already proposed", () => {
    const merged = withLayoutTitles(textTitle("乙"), ["甲", "乙", "丙"]);
    expect(merged.title).toEqual([layout("甲"), layout("乙"), layout("丙")]);
    expect(merged.year).toEqual(textTitle("").year);
  });

  it("puts a different text-based title after five layout titles", () => {
    const merged = withLayoutTitles(textTitle("本文の題"), ["一", "二", "三", "四", "五"]);
    expect(merged.title?.map((c) => c.value)).toEqual(["一", "二", "三", "四", "五", "本文の題"]);
    expect(merged.title?.[5].evidence).toBe("本文の題");
  });

  it("leaves the candidates alone without layout titles", () => {
    const candidates = textTitle("本文の題");
    expect(withLayoutTitles(candidates, [])).toBe(candidates);
    expect(withLayoutTitles({}, ["甲"]).title).toEqual([layout("甲")]);
  });
});

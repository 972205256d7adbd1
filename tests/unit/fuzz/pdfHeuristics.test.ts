import { describe, expect, it } from "vitest";
import { extractCandidates } from "../../../web/pdf/candidates";
import { pickLayoutTitles, type OcrBlock } from "../../../web/pdf/layoutTitles";
import { joinPages } from "../../../web/pdf/pageText";
import { readTextLayer } from "../../../web/pdf/textLayer";
import type { CandidateField, CandidateMap, CandidateSource } from "../../../web/store/types";
import { fc } from "./fcSetup";
import { anyText, catalogueText } from "./text";

// Lines of the kinds the heuristics look for, mixed with noise lines.
const typicalLine = fc.constantFrom(
  "『社会学評論』第72巻第3号 2021年",
  "社会福祉学 2019年 3号（通号 120 号 特集）",
  "宗教研究 第95集（2021）",
  "紀要 第12号（2020）",
  "Vol. 12 No. 3",
  "pp. 45-67",
  "45－67頁",
  "doi:10.1234/abc.def.",
  "https://doi.org/10.11501/ABC-12,",
  "発行：2018",
  "2019",
  "山田 太郎＊ 鈴木 花子＊",
  "佐藤健一",
  "要旨",
  "Abstract:",
  "特集 近代日本",
  "近世大坂における町人社会の形成",
  "―商家の記録から―",
  "45（3）",
  "12（『宗教研究』",
  "46",
  "NII-Electronic Library Service",
);
const line = fc.oneof(typicalLine, catalogueText(50), anyText(30));
const page = fc.array(line, { maxLength: 20 }).chain((lines) => fc.constantFrom("\n", "\r\n").map((end) => lines.join(end)));
const pages = fc.array(page, { minLength: 1, maxLength: 5 });

const fieldForms: Record<CandidateField, RegExp> = {
  title: /\S/,
  authors: /\S/,
  year: /^(?:19|20)\d{2}$/,
  journal: /\S/,
  volume: /^\d+$/,
  issue: /^\d+(?:[・･]\d+)*(?:（通号[\d・･]+[^）)]*）)?$/,
  pages: /^\d+–\d+$/,
  doi: /^10\.\d{4,9}\/[-._;()/:A-Z0-9]+$/i,
};

function expectWellFormedCandidates(map: CandidateMap, source: CandidateSource, text: string): void {
  for (const [field, list] of Object.entries(map) as Array<[CandidateField, CandidateMap[CandidateField]]>) {
    expect(Object.keys(fieldForms)).toContain(field);
    expect(list!.length, field).toBeGreaterThan(0);
    const values = list!.map((candidate) => candidate.value);
    expect(new Set(values).size, field).toBe(values.length);
    for (const candidate of list!) {
      expect(candidate.value, field).toMatch(fieldForms[field]);
      expect(candidate.source).toBe(source);
      expect(["low", "medium", "high"]).toContain(candidate.confidence);
      if (source === "ocr") expect(candidate.confidence).toBe("low");
      if (candidate.evidence !== undefined) expect(typeof candidate.evidence).toBe("string");
    }
  }
  // These are copied out of the text, never made up or taken from another field.
  for (const field of ["year", "volume", "doi"] as const) {
    for (const candidate of map[field] ?? []) expect(text, field).toContain(candidate.value);
  }
  // Ranges are taken as printed ("45-7" stays 45–7) or counted on from a printed first page.
  for (const candidate of map.pages ?? []) expect(text).toContain(candidate.value.split("–")[0]);
}

describe("field heuristics over random page texts", () => {
  it("propose only well-formed, unrepeated candidates of the right source", () => {
    fc.assert(
      fc.property(pages, fc.constantFrom<CandidateSource>("pdf", "ocr"), (pageTexts, source) => {
        const text = joinPages(pageTexts);
        expectWellFormedCandidates(extractCandidates(text, source), source, text);
      }),
    );
  });

  it("judge any text layer without throwing", () => {
    fc.assert(
      fc.property(fc.array(fc.oneof(page, anyText()), { maxLength: 4 }), fc.integer({ min: 0, max: 1000 }), (pageTexts, threshold) => {
        const result = readTextLayer(pageTexts, threshold);
        expect(result.pages).toBe(pageTexts.length);
        expect(typeof result.needsOcr).toBe("boolean");
        expectWellFormedCandidates(result.candidates, "pdf", result.text);
      }),
    );
  });
});

const ocrLine = fc.record(
  {
    text: fc.oneof(typicalLine, catalogueText(40), anyText(20)),
    confidence: fc.oneof(fc.double({ min: -10, max: 200, noNaN: true }), fc.constant(Number.NaN)),
    bbox: fc.record(
      { x0: fc.integer({ min: -50, max: 3000 }), y0: fc.integer({ min: -50, max: 3000 }), y1: fc.integer({ min: -50, max: 3000 }) },
      { requiredKeys: [] },
    ),
  },
  { requiredKeys: [] },
);
const blocks: fc.Arbitrary<OcrBlock[]> = fc.array(
  fc.record({ paragraphs: fc.array(fc.record({ lines: fc.array(ocrLine, { maxLength: 6 }) }, { requiredKeys: [] }), { maxLength: 3 }) }, { requiredKeys: [] }),
  { maxLength: 4 },
);

const withoutSpace = (text: string) => text.replace(/\s/g, "");

describe("layout titles over any recognised blocks", () => {
  it("give at most five distinct texts, each from one recognised line or two", () => {
    fc.assert(
      fc.property(blocks, fc.oneof(fc.integer({ min: 0, max: 4000 }), fc.constant(Number.NaN)), (recognised, height) => {
        const titles = pickLayoutTitles(recognised, height);
        expect(titles.length).toBeLessThanOrEqual(5);
        expect(new Set(titles).size).toBe(titles.length);
        const texts = recognised.flatMap((block) => block.paragraphs ?? []).flatMap((p) => p.lines ?? []).map((l) => withoutSpace(l.text ?? ""));
        for (const title of titles) {
          expect(title).not.toBe("");
          const compact = withoutSpace(title);
          const fromLines = texts.some((a) => a.includes(compact) || texts.some((b) => (a + b).includes(compact)));
          expect(fromLines, title).toBe(true);
        }
      }),
    );
  });
});

import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { extractCandidates } from "./candidates";
import {
  COLLECTION_BRACKETED_YEAR,
  ISSUE_BRACKETED_YEAR,
  ISSUE_WITHIN_YEAR,
  ISSUE_YEAR,
  VOLUME_ISSUE_PAGES_YEAR,
  VOLUME_ISSUE_YEAR,
} from "./numberingPatterns";
import { joinPages } from "./pageText";

// The numbering patterns as first written, whose first matches the faster forms must keep.
const FIRST_WRITTEN: Array<[string, RegExp, RegExp]> = [
  ["volume, issue and year", /([^\n]{2,40}?)\s*第\s*(\d+)\s*巻\s*(?:第\s*)?(\d+)\s*号\s*((?:19|20)\d{2})/, VOLUME_ISSUE_YEAR],
  [
    "issue within the year",
    /([^\n]{2,40}?)\s*((?:19|20)\d{2})\s*年\s*(\d+(?:[・･]\d+)*)\s*号(?:\s*[（(]\s*(\d+(?:[・･]\d+)*)\s*号?\s*([^）)]*)[）)])?/,
    ISSUE_WITHIN_YEAR,
  ],
  ["collection and bracketed year", /([^\n]{2,40}?)\s*第\s*(\d+)\s*集\s*[（(]\s*((?:19|20)\d{2})\s*[）)]/, COLLECTION_BRACKETED_YEAR],
  ["issue and bracketed year", /([^\n]{2,40}?)\s*第?\s*(\d+)\s*号\s*[（(]\s*((?:19|20)\d{2})\s*[）)]/, ISSUE_BRACKETED_YEAR],
  ["issue and year", /([^\n]{2,40}?)\s*第\s*(\d+)\s*号\s*((?:19|20)\d{2})\s*年?/, ISSUE_YEAR],
  [
    "volume, issue, pages and year",
    /([^\n]{2,40}?)\s*第\s*(\d+)\s*巻\s*(?:第\s*)?(\d+)\s*号\s*[,，、]?\s*(?:pp?\.?\s*)?(\d{1,5})\s*[-–—―−‒]\s*(\d{1,5})\s*[,，、]?\s*((?:19|20)\d{2})/,
    VOLUME_ISSUE_PAGES_YEAR,
  ],
];

const firstMatch = (pattern: RegExp, text: string) => {
  const m = pattern.exec(text);
  return m && { index: m.index, groups: [...m] };
};

// Texts made of the pieces the patterns care about, so that near-misses and matches are common.
const PIECES = ["第", "巻", "号", "年", "集", "（", "(", "）", ")", "・", " ", "  ", "\n", "　", "1", "2", "0", "9", "19", "20", "7", "紀要", "a", "論集", ",", "-"];
const numberingText = fc.array(fc.constantFrom(...PIECES), { maxLength: 40 }).map((pieces) => pieces.join(""));

describe("numbering patterns", () => {
  it.each(FIRST_WRITTEN)("%s: the same first match as the pattern as first written", (_, written, pattern) => {
    const examples = ["紀要 第12巻第3号 2019", "社会福祉学 2019年 3号（120号）", "研究紀要 第15集（2020）", "論集 第8号（2018）", "論集 8号(2018)", "年報 第7号 2017年", "教育学研究\n第4巻 第2号\n2021", "  第1巻第2号2019", "ab12345号(2018)", "論集5 第8号（2018）", "x 12 号 (2019)", "論文集 第80巻 第707号, 1-10, 2015年1月", "論集 第8巻第2号 pp.45-67 2019"];
    for (const text of examples) expect(firstMatch(pattern, text), text).toEqual(firstMatch(written, text));
    fc.assert(
      fc.property(numberingText, (text) => {
        expect(firstMatch(pattern, text)).toEqual(firstMatch(written, text));
      }),
      { numRuns: 3000 },
    );
  });
});

describe("long runs on every page", () => {
  const base = ["人文学紀要 第12巻第3号 2019\n近代日本における出版文化の形成\n山田 太郎\npp. 45-67", "本文の一行目", "本文の二行目"];
  const expected = extractCandidates(joinPages(base), "pdf");
  const RUN = 100_000;
  it.each([
    ["digits", "7".repeat(RUN)],
    ["year-like digits", "2019".repeat(RUN / 4)],
    ["letters", "a".repeat(RUN)],
    ["kanji", "第".repeat(RUN)],
    ["blanks", " ".repeat(RUN)],
    ["ideographic blanks", "\u3000".repeat(RUN)],
    ["line breaks", "\n".repeat(RUN)],
    ["blank lines", "  \n".repeat(RUN / 3)],
  ])("a run of %s after each page's text proposes what the page proposes without it", (_, run) => {
    for (let page = 0; page < base.length; page++) {
      const pages = base.map((text, i) => (i === page ? `${text}\n${run}` : text));
      expect(extractCandidates(joinPages(pages), "pdf"), `page ${page + 1}`).toEqual(expected);
    }
  });

  it.each([
    ["digits", "7".repeat(RUN)],
    ["blanks", " ".repeat(RUN)],
    ["letters", "a".repeat(RUN)],
  ])("a page that is only a run of %s proposes nothing", (_, run) => {
    expect(extractCandidates(joinPages([run, run, run]), "pdf")).toEqual({});
  });
});

import { describe, expect, it } from "vitest";
import type { CandidateMap } from "../store/types";
import { addCandidate, extractCandidates } from "./candidates";
import { joinPages } from "./pageText";

const values = (map: CandidateMap) =>
  Object.fromEntries(
    Object.entries(map)
      .filter(([, list]) => list !== undefined)
      .map(([field, list]) => [field, list.map((c) => `${c.value}/${c.confidence}`)]),
  );

describe("addCandidate", () => {
  it("keeps the first candidate of a value and ignores empty values", () => {
    const map: CandidateMap = {};
    addCandidate(map, "volume", "12", "pdf", "high", undefined, "第12巻");
    addCandidate(map, "volume", "12", "ocr", "low", 3, "other");
    addCandidate(map, "volume", "", "pdf", "medium");
    addCandidate(map, "issue", "", "pdf", "medium");
    addCandidate(map, "volume", "13", "pdf", "medium", 2);
    expect(map).toEqual({
      volume: [
        { value: "12", source: "pdf", confidence: "high", evidence: "第12巻" },
        { value: "13", source: "pdf", confidence: "medium", page: 2 },
      ],
    });
    expect("page" in map.volume![0]).toBe(false);
    expect("evidence" in map.volume![1]).toBe(false);
  });
});

describe("DOI", () => {
  it.each([
    ["doi: 10.1234/ABC.5.", "10.1234/ABC.5"],
    ["https://doi.org/10.11173/jjswe.60.3_1,", "10.11173/jjswe.60.3_1"],
    ["DOI 10.1234/abc(2019)01:x-y;z。", "10.1234/abc(2019)01:x-y;z"],
  ])("%s gives %s", (text, doi) => {
    expect(extractCandidates(text, "pdf").doi).toEqual([{ value: doi, source: "pdf", confidence: "medium", evidence: doi }]);
  });

  it("needs four digits after 10.", () => {
    expect(extractCandidates("see 10.123/x", "pdf").doi).toBeUndefined();
  });

  // Only the paper's own DOI: page 1 before a reference list, or a DOI line heading or closing
  // page 2 or 3. The first row is the page-1 DOI the first rule already read.
  it.each<[string, string[], string | undefined]>([
    ["on page 1", ["題名\nDOI: 10.1234/own.1", "本文"], "10.1234/own.1"],
    ["on page 1 before the references", ["題名\nDOI: 10.1234/own.1\n参考文献\n[1] 10.9999/cited.1", "本文"], "10.1234/own.1"],
    ["only in page 1's reference list", ["題名\n本文\n参 考 文 献\n[1] 山田 (2019) 10.9999/cited.1"], undefined],
    ["only after a numbered References heading", ["Title\n5. References\n[1] doi:10.9999/cited.2"], undefined],
    ["in the running foot of page 2", ["題名", "本文\ndoi: 10.1234/own.2"], "10.1234/own.2"],
    ["in a reference at the foot of page 2", ["題名", "本文\n[3] 山田 10.9999/cited.3"], undefined],
    ["on the last page", ["表紙", "本文", "本文", "DOI: 10.5555/last.page"], undefined],
    ["in page 1's body text after the abstract", [["題名", "山田 太郎", "要旨", "本文は 10.9999/cited.4 を引く。", ...Array(6).fill("本文の行。")].join("\n")], undefined],
    ["in page 1's foot under the body", [["題名", "要旨", ...Array(6).fill("本文の行。"), "DOI: 10.1234/own.5"].join("\n")], "10.1234/own.5"],
  ])("a DOI %s", (_, pages, doi) => {
    expect(extractCandidates(joinPages(pages), "pdf").doi?.[0].value).toBe(doi);
  });
});

describe("journal and numbering", () => {
  it.each<[string, string, Record<string, string[]>]>([
    [
      "volume, issue and year",
      "人文学部紀要 第12巻第3号 2019",
      { journal: ["人文学部紀要/high"], volume: ["12/high"], issue: ["3/high"], year: ["2019/high"] },
    ],
    [
      "year and issue within the year",
      "社会福祉学 2019年 3号",
      { journal: ["社会福祉学/high"], issue: ["3/medium"], year: ["2019/low"] },
    ],
    [
      "a bracketed cumulative number",
      "社会福祉学 2019年 3号（120号）",
      { journal: ["社会福祉学/high"], issue: ["3（通号120）/medium"], year: ["2019/low"] },
    ],
    [
      "a combined issue with its cumulative numbers",
      "社会福祉学 2020年 1・2号（105・106合併号）",
      { journal: ["社会福祉学/high"], issue: ["1・2（通号105・106合併号）/medium"], year: ["2020/low"] },
    ],
    [
      "a bracket opening with a word",
      "社会福祉学 2019年 3号（通号120号）",
      { journal: ["社会福祉学/high"], issue: ["3/medium"], year: ["2019/low"] },
    ],
    [
      "collection number and bracketed year",
      "研究紀要 第15集（2020）",
      { journal: ["研究紀要/high"], volume: ["15/medium"], year: ["2020/medium"] },
    ],
    ["issue and bracketed year", "論集 第8号（2018）", { journal: ["論集/high"], issue: ["8/medium"], year: ["2018/medium"] }],
    ["issue without 第", "論集 8号(2018)", { journal: ["論集/high"], issue: ["8/medium"], year: ["2018/medium"] }],
    ["issue and year", "年報 第7号 2017年", { journal: ["年報/high"], issue: ["7/high"], year: ["2017/high"] }],
    ["a numbering after a line break", "教育学研究\n第4巻 第2号\n2021", {
      journal: ["教育学研究/high"],
      volume: ["4/high"],
      issue: ["2/high"],
      year: ["2021/high"],
    }],
  ])("%s", (_, text, expected) => {
    const { journal, volume, issue, year } = extractCandidates(text, "pdf");
    expect(values({ journal, volume, issue, year } as CandidateMap)).toEqual(expected);
  });

  it("evidence is the whole match, and the issue year carries its own evidence", () => {
    const map = extractCandidates("社会福祉学 2019年 3号", "pdf");
    expect(map.journal?.[0].evidence).toBe("社会福祉学 2019年 3号");
    expect(map.year).toEqual([{ value: "2019", source: "pdf", confidence: "low", evidence: "2019年号のため発行年候補として扱います" }]);
  });

  it("uses only the first pattern that matches, even when a later one matches earlier in the text", () => {
    const map = extractCandidates("研究 2018年3号\n紀要 第12巻第3号 2019", "pdf");
    expect(map.volume?.map((c) => c.value)).toEqual(["12"]);
    expect(map.year?.map((c) => c.value)).toEqual(["2019"]);
    expect(map.journal?.map((c) => c.value)).toEqual(["紀要"]);
  });

  it("reads the head only: numbering on page 4 is not seen", () => {
    const text = joinPages(["一", "二", "三", "紀要 第12巻第3号 2019"]);
    expect(extractCandidates(text, "pdf").volume).toBeUndefined();
    const onPage3 = joinPages(["一", "二", "紀要 第12巻第3号 2019"]);
    expect(extractCandidates(onPage3, "pdf").volume?.[0].value).toBe("12");
  });

  it.each([
    ["an era year", "紀要 令和2年 3号"],
    ["full-width digits", "紀要 第１２巻第３号 ２０１９"],
    ["a volume alone", "紀要 第12巻"],
  ])("%s gives no numbering", (_, text) => {
    const map = extractCandidates(text, "pdf");
    expect(map.journal).toBeUndefined();
    expect(map.volume).toBeUndefined();
    expect(map.issue).toBeUndefined();
    expect(map.year).toBeUndefined();
  });
});

describe("journal headers", () => {
  // The first row is a numbering the first patterns already read.
  it.each<[string, string, Record<string, string[]>]>([
    ["volume, issue and year", "人文学紀要 第12巻第3号 2019", { journal: ["人文学紀要/high"], volume: ["12/high"], issue: ["3/high"], year: ["2019/high"] }],
    [
      "a bulletin header with the year in brackets and printed pages",
      "『人文学部紀要』第12巻第2号 (2019) pp.45-67",
      { journal: ["人文学部紀要/high"], volume: ["12/high"], issue: ["2/high"], year: ["2019/high"], pages: ["45–67/medium"] },
    ],
    ["a society journal's issue and date", "社会学研究 第38号 2021年3月", { journal: ["社会学研究/high"], issue: ["38/high"], year: ["2021/high"] }],
    [
      "a Latin header with pages and the month",
      "情報学会論文誌 Vol.59 No.1 1–10 (Jan. 2018)",
      { journal: ["情報学会論文誌/high"], volume: ["59/high"], issue: ["1/high"], year: ["2018/medium"], pages: ["1–10/medium"] },
    ],
    ["a Latin header alone", "情報学会論文誌 Vol. 7, No. 2", { journal: ["情報学会論文誌/high"], volume: ["7/high"], issue: ["2/high"] }],
    ["a numbered symposium as the venue", "第 27 回 画像の認識・理解シンポジウム\n画像を読む", { journal: ["第 27 回画像の認識・理解シンポジウム/medium"] }],
    ["a report series as the venue", "情報学会研究報告\nIPSJ SIG Technical Report\n語の頻度", { journal: ["情報学会研究報告/medium"] }],
    [
      "a Latin header with commas and the year after the pages",
      "Journal of Regional Studies, Vol. 7, No. 2, pp. 15-28, 2022",
      { journal: ["Journal of Regional Studies/high"], volume: ["7/high"], issue: ["2/high"], year: ["2022/medium"], pages: ["15–28/medium"] },
    ],
    [
      "volume, issue, pages and the year in brackets",
      "地域学会誌 第15巻 第2号 pp. 33-48 (2023)",
      { journal: ["地域学会誌/high"], volume: ["15/high"], issue: ["2/high"], year: ["2023/high"], pages: ["33–48/high"] },
    ],
    [
      "an English society's long name before its Latin numbering",
      "Journal of the Northern Society for Regional Studies Vol.12 No.3 (2020) pp.101-115",
      { journal: ["Journal of the Northern Society for Regional Studies/high"], volume: ["12/high"], issue: ["3/high"], year: ["2020/medium"], pages: ["101–115/medium"] },
    ],
    ["a running head of volume and issue, printing no year", "民俗研究 第8巻第3号\n祭囃子の伝承", { journal: ["民俗研究/high"], volume: ["8/high"], issue: ["3/high"] }],
    ["a meeting's proceedings with its month in brackets", "地域学会 第30回年次大会 発表論文集 (2024年3月)", { journal: ["地域学会第30回年次大会発表論文集/medium"], year: ["2024/medium"] }],
  ])("%s", (_, text, expected) => {
    const { journal, volume, issue, year, pages } = extractCandidates(text, "pdf");
    expect(values({ journal, volume, issue, year, pages } as CandidateMap)).toEqual(expected);
  });
});

describe("year fallback", () => {
  it.each([
    ["発行：2018", "2018"],
    ["Published: 2015", "2015"],
    ["PUBLICATION 2001", "2001"],
    ["出版年 : 1999", "1999"],
    ["表紙\n2016\n本文", "2016"],
    ["題名\n山田 太郎\n2015 年 3 月 2 日", "2015"],
    ["題名\n2025 年度 卒業論文", "2025"],
    ["受付日 2016 年 3 月 4 日\n2015 年 11 月 20 日 発表", "2015"],
    ["Title\nTaro Yamada\nMarch 2021", "2021"],
    ["Title\nReceived September 3, 2019\nPublished: Oct. 1, 2020", "2020"],
  ])("%s gives %s", (text, year) => {
    expect(extractCandidates(text, "pdf").year).toEqual([{ value: year, source: "pdf", confidence: "medium", evidence: year }]);
  });

  it("does not run when the numbering gave a year, and looks at the first twelve lines only", () => {
    expect(extractCandidates("年報 第7号 2017年\n発行：2018", "pdf").year?.map((c) => c.value)).toEqual(["2017"]);
    const lines = Array.from({ length: 12 }, (_, i) => `行${i}`);
    expect(extractCandidates([...lines, "2016"].join("\n"), "pdf").year).toBeUndefined();
    expect(extractCandidates([...lines.slice(1), "2016"].join("\n"), "pdf").year?.[0].value).toBe("2016");
  });
});

describe("Latin volume and number", () => {
  it.each<[string, Record<string, string[]>]>([
    ["Vol. 12 No. 3", { volume: ["12/medium"], issue: ["3/medium"] }],
    ["vol.12", { volume: ["12/medium"] }],
    ["Volume 12", {}],
  ])("%s", (text, expected) => {
    const map = extractCandidates(text, "pdf");
    expect(values({ volume: map.volume ?? [], issue: map.issue ?? [] })).toEqual({ volume: [], issue: [], ...expected });
  });

  it("adds nothing that the numbering already proposed, and a different volume after it", () => {
    const same = extractCandidates("紀要 第5巻第2号 2019\nVol. 5 No. 2", "pdf");
    expect(values({ volume: same.volume!, issue: same.issue! })).toEqual({ volume: ["5/high"], issue: ["2/high"] });
    const other = extractCandidates("紀要 第6巻第2号 2019\nVol. 5 No. 2", "pdf");
    expect(other.volume?.map((c) => c.value)).toEqual(["6", "5"]);
  });
});

describe("page ranges", () => {
  it.each([
    ["pp. 123-145", "123–145"],
    ["p.12–34", "12–34"],
    ["頁 [5]―[9]", "5–9"],
    ["123–145頁", "123–145"],
    ["45 − 60 pages", "45–60"],
    ["P 7‒8", "7–8"],
  ])("%s gives %s", (text, range) => {
    expect(extractCandidates(text, "pdf").pages).toEqual([{ value: range, source: "pdf", confidence: "medium" }]);
  });

  it("infers the range from the page numbers printed on every page", () => {
    expect(values(extractCandidates(joinPages(["12\n本文", "13", "本文\n14"]), "pdf")).pages).toEqual(["12–14/medium"]);
    // Numbers in the middle of a page are a table's or a list's, not page numbers.
    const middle = (n: number) => [...Array(5).fill("本文の行"), String(n), ...Array(5).fill("本文の行")].join("\n");
    expect(extractCandidates(joinPages([middle(12), middle(13), middle(14)]), "pdf").pages).toBeUndefined();
    expect(extractCandidates(joinPages(["12", "13", "本文"]), "pdf").pages).toBeUndefined();
    expect(extractCandidates("12", "pdf").pages).toBeUndefined();
  });

  it("does not take the manuscript's own numbers from 1 for the printed range", () => {
    expect(extractCandidates(joinPages(["題名\n1", "2", "3"]), "pdf").pages).toBeUndefined();
    expect(values(extractCandidates(joinPages(["題名\n1\n2", "2\n3", "3\n4"]), "pdf")).pages).toEqual(["2–4/medium"]);
  });

  it("reads running feet, takes the largest start, and never infers from OCR text", () => {
    const feet = joinPages(["45（3）\n2", "46（3）\n3", "47（3）\n4"]);
    expect(values(extractCandidates(feet, "pdf")).pages).toEqual(["45–47/medium"]);
    expect(extractCandidates(feet, "ocr").pages).toBeUndefined();
  });

  it("puts a printed range first, the inferred range next, and the running head last", () => {
    const text = joinPages(["45（『紀要』第12巻）\n本文 pp. 45-50\n45", "46", "47"]);
    expect(extractCandidates(text, "pdf").pages).toEqual([
      { value: "45–50", source: "pdf", confidence: "medium" },
      { value: "45–47", source: "pdf", confidence: "medium" },
    ]);
    const headOnly = joinPages(["本文\n 101（「研究」）", "次", "末"]);
    expect(extractCandidates(headOnly, "pdf").pages).toEqual([
      { value: "101–103", source: "pdf", confidence: "medium", page: 1, evidence: "先頭ページ 101 とPDF全3ページから算出" },
    ]);
  });
});

describe("title and authors in the candidates", () => {
  it("drops cover marks, including nii inside a word, before picking the title", () => {
    const page1 = [
      "NII-Electronic Library Service",
      "Unique Niigata Archive Project",
      "地域における子育て支援の展開",
      "山田 太郎",
    ].join("\n");
    const map = extractCandidates(page1, "pdf");
    expect(map.title).toEqual([
      { value: "地域における子育て支援の展開", source: "pdf", confidence: "medium", page: 1, evidence: "地域における子育て支援の展開" },
    ]);
    expect(map.authors).toEqual([{ value: "山田 太郎", source: "pdf", confidence: "medium", page: 1, evidence: "山田 太郎" }]);
  });

  it("gives every OCR candidate the low confidence", () => {
    const map = extractCandidates("紀要 第12巻第3号 2019\n地域における子育て支援の展開\n山田 太郎\n10.1234/abcd", "ocr");
    const confidences = Object.values(map).flatMap((list) => list.map((c) => `${c.source}/${c.confidence}`));
    expect(new Set(confidences)).toEqual(new Set(["ocr/low"]));
    expect(Object.keys(map).sort()).toEqual(["authors", "doi", "issue", "journal", "title", "volume", "year"]);
  });

  it("reads kanji that a font maps to look-alike compatibility ideographs as the unified ones", () => {
    // U+F9A8 令 and U+F98E 年: a header line of an academic year, not the title.
    const map = extractCandidates("\uf9a8和 6 \uf98e度 中間発表 2024 月 8 月\n二年かけた論文の題名\n山田 花子", "pdf");
    expect(map.title?.[0].value).toBe("二年かけた論文の題名");
  });

  it("gives an empty map for a text without anything to propose", () => {
    expect(extractCandidates("", "pdf")).toEqual({});
    expect(extractCandidates("abc\n12\n!!", "pdf")).toEqual({});
  });
});

// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import {
  firstDoi,
  ndlEditingBody,
  ndlEditorSerialIssue,
  ndlIssue,
  ndlJournalName,
  ndlPageRange,
  ndlVolume,
  parseNdlCitation,
  stripHtml,
} from "./ndlDescription";

describe("stripHtml", () => {
  it.each([
    { html: "<p>タイプ: 雑誌記事<br>掲載誌：宗教研究<p>ページ  1-25", text: "タイプ: 雑誌記事掲載誌：宗教研究ページ 1-25" },
    { html: "&lt;特集&gt;\n  近代&amp;現代&#x3000;", text: "<特集> 近代&現代" },
    { html: "  plain   text  ", text: "plain text" },
    { html: "<br><br>", text: "<br><br>" },
    { html: "", text: "" },
  ])("$html", ({ html, text }) => {
    expect(stripHtml(html)).toBe(text);
  });
});

describe("description readers", () => {
  it.each([
    {
      description: "掲載誌：社会学評論 / 日本社会学会 編 72 2021-12-31 p.234-250",
      journal: "社会学評論",
      issue: "72",
      pages: "234–250",
      publisher: "日本社会学会",
    },
    {
      description: "掲載誌：宗教研究 = Journal of religious studies 95(2) 2021-09 p.45～67",
      journal: "宗教研究",
      issue: "",
      pages: "45–67",
      publisher: "",
    },
    { description: "掲載誌：思想 5(通号 1165) p.8～25", journal: "思想", issue: "5（通号1165）", pages: "8–25", publisher: "" },
    { description: "掲載誌：週刊経済 = Economic weekly 12 (通号 3456) 2020-02-01 p.10-15", journal: "週刊経済", issue: "12（通号3456）", pages: "10–15", publisher: "" },
    { description: "掲載誌：季刊地域 2020 3(通号 41)号 p.5", journal: "季刊地域", issue: "3（通号41）", pages: "", publisher: "" },
    { description: "掲載誌: 史学雑誌 128・129 2019 p．[12]-[30]", journal: "史学雑誌", issue: "128・129", pages: "12–30", publisher: "" },
    { description: "掲載誌：年報 2020年 3号 p.5", journal: "年報", issue: "3", pages: "", publisher: "" },
    { description: "掲載誌：紀要 / 文学部 編 12 P.7 — 9", journal: "紀要", issue: "12", pages: "7–9", publisher: "文学部" },
    { description: "論文集 / 編集委員会 編2020", journal: "", issue: "", pages: "", publisher: "編集委員会" },
    {
      description: "掲載誌：情報管理 = Journal of information processing and management 14 1971 p.233-240",
      journal: "情報管理",
      issue: "14",
      pages: "233–240",
      publisher: "",
    },
    { description: "掲載誌：紀要 / 文学部編 12 p.7-9", journal: "紀要", issue: "12", pages: "7–9", publisher: "文学部" },
    { description: "掲載誌：= Parallel only 3 p.1-2", journal: "= Parallel only", issue: "3", pages: "1–2", publisher: "" },
    { description: "掲載誌：人文論叢 7 p.57-", journal: "人文論叢", issue: "7", pages: "57", publisher: "" },
    { description: "掲載誌：人文論叢 7 p.57- 図版あり", journal: "人文論叢", issue: "7", pages: "57", publisher: "" },
    { description: "掲載誌：人文論叢 7 p.????", journal: "人文論叢", issue: "7", pages: "", publisher: "" },
    { description: "掲載誌：人文論叢 7 p.12", journal: "人文論叢", issue: "7", pages: "", publisher: "" },
    { description: "", journal: "", issue: "", pages: "", publisher: "" },
  ])("$description", ({ description, journal, issue, pages, publisher }) => {
    const citation = parseNdlCitation(description);
    expect(citation.journal || ndlJournalName(description)).toBe(journal);
    expect(citation.issue || ndlIssue(description)).toBe(issue);
    expect(ndlPageRange(description)).toBe(pages);
    expect(ndlEditingBody(description)).toBe(publisher);
  });

  it.each([
    { description: "掲載誌：地域研究 / 地域研究学会 編(通号 12) 2020 p.1-5", journal: "地域研究", body: "地域研究学会", serial: "12" },
    { description: "掲載誌：地域研究 / 地域研究学会 編（通号12） p.1-5", journal: "地域研究", body: "地域研究学会", serial: "12" },
    { description: "掲載誌：地域研究 / 地域研究学会 編 (通号 12) p.1-5", journal: "地域研究", body: "地域研究学会", serial: "12" },
    { description: "掲載誌：思想 5(通号 1165) p.8～25", journal: "思想", body: "", serial: "" },
    { description: "掲載誌：社会学評論 / 日本社会学会 編 72 2021-12-31 p.234-250", journal: "社会学評論", body: "日本社会学会", serial: "" },
  ])("editing body and running number of $description", ({ description, journal, body, serial }) => {
    expect(parseNdlCitation(description).journal || ndlJournalName(description)).toBe(journal);
    expect(ndlEditingBody(description)).toBe(body);
    expect(ndlEditorSerialIssue(description)).toBe(serial);
  });

  it("reads the citation line only from its start, after the prefix", () => {
    expect(parseNdlCitation("掲載誌：宗教研究 94 p.1-25")).toEqual({ journal: "宗教研究", issue: "94" });
    expect(parseNdlCitation("宗教研究 94 2020-09-30 P．1")).toEqual({ journal: "宗教研究", issue: "94" });
    expect(parseNdlCitation("宗教研究 94(2) p.1")).toEqual({ journal: "", issue: "" });
    expect(parseNdlCitation("掲載誌：週刊経済 12(通号 3456) p.10-15")).toEqual({ journal: "週刊経済", issue: "12（通号3456）" });
    expect(parseNdlCitation("週刊経済 12（通号3456） 2020 p.10")).toEqual({ journal: "週刊経済", issue: "12（通号3456）" });
  });

  it.each([
    { description: "第 12 巻 3号", volume: "12" },
    { description: "Vol. 45, no. 2", volume: "45" },
    { description: "VOL7", volume: "7" },
    { description: "第十二巻", volume: "" },
  ])("volume of $description", ({ description, volume }) => {
    expect(ndlVolume(description)).toBe(volume);
  });
});

describe("firstDoi", () => {
  it.each([
    { identifiers: ["0387-3293", "10.20716/rsjars.94.2_1."], doi: "10.20716/rsjars.94.2_1" },
    { identifiers: ["https://doi.org/10.1000/ABC(1);"], doi: "10.1000/ABC(1)" },
    { identifiers: ["info:doi/10.11501/123,x", "10.9999/second"], doi: "10.11501/123" },
    { identifiers: ["10.123/too-short-prefix"], doi: "" },
    { identifiers: [], doi: "" },
  ])("$identifiers", ({ identifiers, doi }) => {
    expect(firstDoi(identifiers)).toBe(doi);
  });
});

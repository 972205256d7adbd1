import { describe, expect, it } from "vitest";
import { extractCandidates } from "./candidates";
import { joinPages } from "./pageText";

const firstValues = (text: string) =>
  Object.fromEntries(Object.entries(extractCandidates(text, "pdf")).flatMap(([field, list]) => (field === "title" || field === "authors" ? [] : [[field, list![0].value]])));

describe("venue headers of reports and meetings", () => {
  // Each row: page 1's lines and the fields expected from its header.
  it.each<[string, string[], Record<string, string>]>([
    [
      "a report series' number beside its name, and its date",
      ["情報学会研究報告 Vol.2019-ABC-123 No.4", "IPSJ SIG Technical Report 2019/9/30", "地域資料の保存と公開", "山田 太郎 1,a)"],
      { journal: "情報学会研究報告", volume: "2019-ABC-123", issue: "4", year: "2019" },
    ],
    [
      "the series' English name between its name and number",
      ["情報学会研究報告 IPSJ SIG Technical Report Vol.2019-ABC-123 No.4 2019/9/30", "地域資料の保存と公開", "山田 太郎"],
      { journal: "情報学会研究報告", volume: "2019-ABC-123", issue: "4", year: "2019" },
    ],
    [
      "the number on a line of its own takes the series name from the header",
      ["情報学会研究報告", "Vol.2021-XYZ-7 No.12", "地域資料の保存と公開", "山田 太郎"],
      { journal: "情報学会研究報告", volume: "2021-XYZ-7", issue: "12", year: "2021" },
    ],
    [
      "a meeting paper number",
      ["知能学会研究会資料 SIG-ABC-045-06", "地域資料の保存と公開", "山田 太郎"],
      { journal: "知能学会研究会資料", volume: "SIG-ABC-045", issue: "06" },
    ],
    [
      "proceedings of a numbered meeting",
      ["第 12 回 地域情報学会 講演論文集", "地域資料の保存と公開", "山田 太郎"],
      { journal: "第 12 回地域情報学会講演論文集" },
    ],
    [
      "a society's annual meeting with its proceedings and month",
      ["言語学会 第31回年次大会 発表論文集 (2025年3月)", "地域資料の保存と公開", "山田 太郎"],
      { journal: "言語学会第31回年次大会発表論文集", year: "2025" },
    ],
    [
      "a society's transactions: volume, issue, pages and year after commas",
      ["建築学会計画系論文集 第80巻 第707号, 1-10, 2015年1月", "地域資料の保存と公開", "山田 太郎"],
      { journal: "建築学会計画系論文集", volume: "80", issue: "707", pages: "1–10", year: "2015" },
    ],
  ])("%s", (_, lines, expected) => {
    expect(firstValues(lines.join("\n"))).toEqual(expected);
  });

  it("takes nothing from body text or a reference list", () => {
    const page1 = ["地域資料の保存と公開", "山田 太郎", "要旨", "本稿は地域の資料を論じる。"];
    const body = Array.from({ length: 10 }, (_, i) => `本文の${i}行目は段落の中ほどにある。`);
    const page2 = [...body, "最も一致する領域を探索することと解釈できる。こ Graph for , Vol.42 No.4 1-10", ...body];
    const references = ["参考文献", "[1] 山本 健 (2015) 村の帳簿と水. 歴史地理 第58巻第2号 2015, pp. 1-20."];
    expect(firstValues(joinPages([[...page1, ...body, ...references].join("\n"), page2.join("\n")]))).toEqual({});
  });
});

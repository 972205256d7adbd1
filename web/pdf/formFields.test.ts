import { describe, expect, it } from "vitest";
import { parseCitation } from "./citationLine";
import { formAuthors, formFieldValues, formFields } from "./formFields";

describe("labelled fields of a form", () => {
  it("reads a repository's cover sheet, label and value in cells or on one line", () => {
    const cells = [
      ["Title", "近世村落における水利慣行の変容 : 用水組合の帳簿から"],
      ["Author(s)", "田中, 一郎; 佐藤, 美咲"],
      ["Citation", "人文科学研究紀要 (2019), 12(2): 45-67"],
      ["Issue Date 2019-03-25"],
      ["URL", "http://hdl.handle.net/0000/12345"],
    ];
    expect(formFieldValues(cells)).toEqual([
      ["title", "近世村落における水利慣行の変容:用水組合の帳簿から", "近世村落における水利慣行の変容 : 用水組合の帳簿から"],
      ["authors", "田中 一郎、佐藤 美咲", "田中, 一郎; 佐藤, 美咲"],
      ["journal", "人文科学研究紀要", "人文科学研究紀要 (2019), 12(2): 45-67"],
      ["volume", "12", "人文科学研究紀要 (2019), 12(2): 45-67"],
      ["issue", "2", "人文科学研究紀要 (2019), 12(2): 45-67"],
      ["pages", "45–67", "人文科学研究紀要 (2019), 12(2): 45-67"],
      ["year", "2019", "人文科学研究紀要 (2019), 12(2): 45-67"],
      ["year", "2019", "2019-03-25"],
    ]);
  });

  it.each<[string, string[][], Record<string, string>]>([
    ["Japanese labels with colons", [["タイトル：地域の記憶"], ["著者：山田 太郎"], ["掲載誌：地域研究 第38号"]], { title: "地域の記憶", authors: "山田 太郎", citation: "地域研究 第38号" }],
    ["a summary sheet's row of several labels", [["研 究"], ["題 目", "効率と規模の関係"], ["所属学科", "物理学科", "氏 名", "藤本 將太郎", "山崎 義弘", "印"]], { title: "効率と規模の関係", authors: "藤本 將太郎" }],
    ["one labelled line alone is no form", [["Title: On Archives"], ["山田 太郎"]], {}],
    ["a label with no value beside it gives nothing", [["Title"], ["Author(s)"], ["山田 太郎"]], {}],
  ])("%s", (_, cells, expected) => {
    expect(formFields(cells)).toEqual(expected);
  });

  it.each([
    ["田中, 一郎; 佐藤, 美咲", ["田中 一郎", "佐藤 美咲"]],
    ["Tanaka, Ichiro", ["Tanaka Ichiro"]],
    ["Taro Yamada, Hanako Suzuki", ["Taro Yamada", "Hanako Suzuki"]],
    ["山田 太郎・鈴木 花子", ["山田 太郎", "鈴木 花子"]],
  ])("the names of %s", (value, names) => {
    expect(formAuthors(value)).toEqual(names);
  });
});

describe("citation lines of cover sheets", () => {
  it.each([
    ["人文科学研究紀要 (2019), 12(2): 45-67", { journal: "人文科学研究紀要", volume: "12", issue: "2", pages: "45–67", year: "2019" }],
    ["人文科学研究紀要. 2019, 12(2), p.45-67", { journal: "人文科学研究紀要", volume: "12", issue: "2", pages: "45–67", year: "2019" }],
    ["人文科学研究紀要 第12巻第2号 pp.45-67", { journal: "人文科学研究紀要", volume: "12", issue: "2", pages: "45–67" }],
    ["Journal of Area Studies, Vol.12, No.2, pp.45-67 (2019)", { journal: "Journal of Area Studies", volume: "12", issue: "2", pages: "45–67", year: "2019" }],
    ["地域研究 第38号 2021", { journal: "地域研究", issue: "38", year: "2021" }],
    ["", {}],
  ])("%s", (text, expected) => {
    expect(parseCitation(text)).toEqual(expected);
  });
});

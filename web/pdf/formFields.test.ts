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

  // Each row: cells, type size and top; a wrapped value takes only its own close lines in its type.
  it.each<[string, Array<[string[], number, number]>, Record<string, string>]>([
    [
      "a thesis cover's title wrapped under its label; the rows below are other fields",
      [[["題目", "近代港湾都市における移民社会の形成と"], 16, 250], [["同郷団体の役割"], 16, 272], [["北斗大学大学院 文学研究科"], 12, 420], [["氏名", "山田 太郎"], 12, 445], [["指導教員 鈴木 一郎 教授"], 12, 460]],
      { title: "近代港湾都市における移民社会の形成と同郷団体の役割", authors: "山田 太郎" },
    ],
    [
      "a cover sheet's English title wrapped; its rows stand further apart than a wrapped line",
      [[["Title", "Regional Archives and the Making"], 10, 100], [["of Local History"], 10, 112], [["Author(s)", "Yamada, Taro"], 10, 128], [["Departmental Bulletin Paper"], 10, 156]],
      { title: "Regional Archives and the Making of Local History", authors: "Yamada, Taro" },
    ],
  ])("%s", (_, rows, expected) => {
    const boxes = rows.map(([, size, top]) => ({ size, top, bottom: top + size }));
    expect(formFields(rows.map(([cells]) => cells), boxes)).toEqual(expected);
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

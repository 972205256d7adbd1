import { describe, expect, it } from "vitest";
import { joinPages } from "./pageText";
import { looksGarbled, readTextLayer, textContentToLines, textContentToSizedLines, type TextContentItem } from "./textLayer";

const item = (str: string, x: number, y: number): TextContentItem => ({ str, transform: [1, 0, 0, 1, x, y] });

describe("page text from text content", () => {
  it.each<[string, TextContentItem[], string]>([
    ["items exactly 6 apart share a line", [item("上", 10, 100), item("下", 20, 94)], "上 下"],
    ["items 6.5 apart do not", [item("上", 10, 100), item("下", 20, 93.5)], "上\n下"],
    ["a line keeps the y of its first item", [item("a", 0, 100), item("b", 10, 96), item("c", 20, 92)], "a b\nc"],
    ["lines run top to bottom, items left to right", [item("二", 50, 50), item("右", 90, 200), item("左", 10, 199)], "左 右\n二"],
    ["equal x keeps the library's order", [item("先", 10, 100), item("後", 10, 100)], "先 後"],
    [
      "marked content and blank items are dropped, white space collapsed",
      [{ type: "beginMarkedContent" }, item("  ", 0, 100), item(" 日本\u3000 語 ", 5, 100), item("\n", 9, 100)],
      "日本 語",
    ],
    ["an empty page", [], ""],
  ])("%s", (_, items, text) => {
    expect(textContentToLines({ items })).toBe(text);
  });
});

describe("type sizes of the lines", () => {
  it("gives each line the size of its largest item, from the transform's vertical axis or else its horizontal one", () => {
    const sized = (str: string, size: number, y: number, rotated = false): TextContentItem => ({
      str,
      transform: rotated ? [0, size, 0, 0, 0, y] : [size, 0, 0, size, 0, y],
    });
    const items = [sized("題名", 20, 700), sized("*", 8, 703), sized("山田 太郎", 12, 650), sized("縦", 9, 600, true)];
    expect(textContentToSizedLines({ items })).toMatchObject([
      { text: "題名 *", size: 20 },
      { text: "山田 太郎", size: 12 },
      { text: "縦", size: 9 },
    ]);
  });
});

describe("words and cells of a line from the items' widths", () => {
  const wide = (str: string, x: number, width: number, size = 10): TextContentItem => ({ str, transform: [size, 0, 0, size, x, 500], width });
  it.each<[string, TextContentItem[], string[]]>([
    ["a small capital touching the rest of its word joins it", [wide("T", 113.2, 7.6, 12.5), wide("AKURO", 120.5, 37.7), wide("K", 161.9, 9, 12.5), wide("AWADA", 171.6, 38)], ["TAKURO KAWADA"]],
    ["digits drawn in another font join their year", [wide("201", 106.7, 18.4, 11), wide("5", 125.1, 6.1, 11), wide("年", 133.9, 11, 11)], ["2015 年"]],
    ["a gap of more than one and a half sizes parts label and value", [wide("氏", 227, 11, 11), wide("名", 243.8, 11, 11), wide("藤本", 289.5, 22, 11)], ["氏 名", "藤本"]],
    ["items without widths keep a space between them", [item("上", 10, 500), item("下", 12, 500)], ["上 下"]],
  ])("%s", (_, items, cells) => {
    const [line] = textContentToSizedLines({ items });
    expect(line.cells).toEqual(cells);
    expect(line.text).toBe(cells.join(" "));
  });

  it("gives the line's left and right edge and its baseline", () => {
    expect(textContentToSizedLines({ items: [wide("右", 300, 10), wide("左", 100, 10)] })).toMatchObject([{ left: 100, right: 310, baseline: 500 }]);
  });
});

describe("vertical writing", () => {
  const glyph = (str: string, x: number, y: number, size = 10): TextContentItem => ({ str, transform: [size, 0, 0, size, x, y], width: size });
  const column = (text: string, x: number, top: number, size = 10) => Array.from(text).map((c, i) => glyph(c, x, top - (i + 1) * size * 1.05, size));

  it("reads columns right to left as the lines, between the horizontal lines above and below them", () => {
    const items = [
      { str: "『論叢』第5号", transform: [9, 0, 0, 9, 60, 800], width: 60 },
      ...column("本文の二列目です", 400, 700),
      ...column("題名の列", 500, 740, 20),
      ...column("本文の一列目です", 450, 700),
      ...column("山田", 470, 420),
      ...column("花子", 470, 420 - 3 * 10.5),
      { str: "12", transform: [9, 0, 0, 9, 290, 40], width: 10 },
    ];
    expect(textContentToSizedLines({ items }).map((line) => line.text)).toEqual(["『論叢』第5号", "題名の列", "山田 花子", "本文の一列目です", "本文の二列目です", "12"]);
  });

  it("reads columns set closer than usual as columns: the characters stand closer down than across", () => {
    const columns = Array.from({ length: 12 }, (_, i) => column("本文の列が続いていく", 500 - i * 12, 700));
    expect(textContentToSizedLines({ items: columns.flat() }).map((line) => line.text)).toEqual(Array(12).fill("本文の列が続いていく"));
  });

  it("leaves a horizontal page drawn character by character, on lines closer than usual, as lines", () => {
    const lines = Array.from({ length: 12 }, (_, row) => Array.from("本文の行が続いていく", (c, i) => glyph(c, 60 + i * 10, 700 - row * 12)));
    expect(textContentToSizedLines({ items: lines.flat() }).map((line) => line.text)).toEqual(Array(12).fill("本文の行が続いていく"));
  });

  it("leaves a horizontal page with a few stacked characters as it is", () => {
    const items = [...column("縦の見出し", 500, 700), ...Array.from({ length: 30 }, (_, i) => ({ str: "本文の行が続く", transform: [10, 0, 0, 10, 60, 600 - i * 15], width: 70 }))];
    expect(textContentToSizedLines({ items })[0].text).toBe("縦");
  });
});

describe("garble test", () => {
  const share = (suspicious: number) => "Ж".repeat(suspicious) + "あ".repeat(100 - suspicious);
  it.each([
    ["8 of 100 Cyrillic", share(8), false],
    ["9 of 100 Cyrillic", share(9), true],
    ["Thai and Devanagari count", "กขคघङ" + "あ".repeat(20), true],
    ["Greek counts, spaces do not", "αβγ " + " ".repeat(50) + "あ".repeat(30), true],
    // 1 of 12 code points (but 1 of 23 code units): garbled.
    ["characters outside the BMP count once", "Ж" + "𠀋".repeat(11), true],
    ["empty text", " \n ", false],
  ])("%s", (_, text, garbled) => {
    expect(looksGarbled(text)).toBe(garbled);
  });
});

describe("text layer judgement", () => {
  const page1 = (characters: number) => "漢".repeat(characters);

  it("page 1 under 30 characters is garbled only when no other page holds 30", () => {
    const bare = readTextLayer([page1(29), page1(29), ""], 180);
    expect(bare).toMatchObject({ pages: 3, candidates: {}, needsOcr: true });
    expect(bare.text).toBe(joinPages([page1(29), page1(29), ""]));
    // A cover page with little text before the body: its title and author are read, no OCR.
    const cover = readTextLayer(["地域の記憶を編む\n聞き書きの方法\n山田 花子", page1(500)], 180);
    expect(cover.needsOcr).toBe(false);
    expect(cover.candidates.title?.[0].value).toBe("地域の記憶を編む聞き書きの方法");
    expect(cover.candidates.authors?.[0].value).toBe("山田 花子");
  });

  it("a document that is long enough but below the threshold needs OCR and keeps its candidates", () => {
    const text = "地域福祉計画の策定過程について考える\n山田 太郎\n研究紀要 第15集（2020）";
    const result = readTextLayer([text], 180);
    expect(result.needsOcr).toBe(true);
    expect(result.candidates.title?.[0].value).toBe("地域福祉計画の策定過程について考える");
    expect(readTextLayer([text], 0).needsOcr).toBe(false);
  });

  it("counts the page markers towards the threshold", () => {
    const pages = [page1(40), ...Array.from({ length: 9 }, () => "")];
    expect(readTextLayer(pages, 180).needsOcr).toBe(false);
    expect(readTextLayer(pages, 185).needsOcr).toBe(true);
  });

  it("runs the garble test over the whole document", () => {
    const result = readTextLayer([page1(40), "Ж".repeat(10)], 0);
    expect(result).toMatchObject({ candidates: {}, needsOcr: true });
  });
});

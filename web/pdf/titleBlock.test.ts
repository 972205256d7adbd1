import { describe, expect, it } from "vitest";
import type { LaidLine, PageLayout } from "./pageLayout";
import { bodySize, titleBlock } from "./titleBlock";
import { pickTitleAndAuthor } from "./titleAndAuthor";

/** A line [text, size, top] at the left margin; cells split where the text holds " | ". */
type Row = [string, number, number];
const A4 = { width: 595, height: 842 };
function page(rows: Row[]): PageLayout {
  const lines: LaidLine[] = rows.map(([text, size, top]) => {
    const cells = text.split(" | ");
    return { text: cells.join(" "), size, top, bottom: top + size, left: 70, right: 70 + size * text.length, cells };
  });
  return { ...A4, lines };
}
const BODY = (top: number, count = 6): Row[] =>
  Array.from({ length: count }, (_, i) => ["本文の一行がここに続き、段落の終わりまで書かれている。", 9, top + i * 14]);

describe("the title block of a page by its layout", () => {
  // Each row: the page's lines [text, type size, top], the title and the authors expected.
  it.each<[string, Row[], string, string | undefined]>([
    [
      "affiliation and names after the title in smaller type stay out of it",
      [["移動ロボットの自律走行", 18, 90], ["山田 太郎 鈴木 花子", 11, 120], ["○○工業高等専門学校", 9, 136], ["要旨", 10, 160], ...BODY(180)],
      "移動ロボットの自律走行",
      "山田 太郎、鈴木 花子",
    ],
    [
      "affiliation and names set beside the title on its line are cells of their own",
      [["移動ロボットの自律走行 | 北方工業高等専門学校 | 山田太郎,鈴木花子", 16, 90], ["要旨", 10, 130], ...BODY(150)],
      "移動ロボットの自律走行",
      "山田 太郎、鈴木 花子",
    ],
    [
      "an affiliation and the names on one line under the title, a space between them",
      [["小型搬送車の自律走行", 16, 90], ["北方工業高等専門学校 山田太郎, 鈴木花子", 10.5, 118], ["1. 緒言", 11, 150], ...BODY(170)],
      "小型搬送車の自律走行",
      "山田 太郎、鈴木 花子",
    ],
    [
      "a name before its affiliation on one line",
      [["小型搬送車の自律走行", 16, 90], ["山田 太郎 北方大学工学部", 10.5, 118], ["1. 緒言", 11, 150], ...BODY(170)],
      "小型搬送車の自律走行",
      "山田 太郎",
    ],
    [
      "a wrapped English title whose first line reads as names is one title",
      [["Household Savings and Regional Banks", 20, 220], ["in Postwar Rural Japan", 20, 246], ["Taro Yamada and Hanako Suzuki", 13, 300], ["March 2023", 11, 325], ...BODY(500)],
      "Household Savings and Regional Banks in Postwar Rural Japan",
      "Taro Yamada、Hanako Suzuki",
    ],
    [
      "an English title in the page's largest type whose words read as names; the names under it in smaller type",
      [["Festival Records and Village Finance", 16, 80], ["Taro Yamada, Jun-ichi Sato, and Ichiro Tanaka", 11, 105], ["Hokuto University", 9, 120], ["Abstract", 10, 150], ...BODY(170)],
      "Festival Records and Village Finance",
      "Taro Yamada、Jun-ichi Sato、Ichiro Tanaka",
    ],
    [
      "a wrapped English title is one title, its second line no author",
      [["Generation and Evaluation of", 19.8, 100], ["Editable Graphical Abstracts", 19.8, 125], ["Taro Yamada 1,a) Hanako Suzuki 1,b)", 12, 165], ["Abstract", 11, 190], ...BODY(210)],
      "Generation and Evaluation of Editable Graphical Abstracts",
      "Taro Yamada、Hanako Suzuki",
    ],
    [
      "a paper kind label and a lecture number above the title are no part of it",
      [["Article", 12, 60], ["2B05", 14, 80], ["地域資料の保存と公開", 17, 100], ["山田 太郎", 11, 130], ...BODY(170)],
      "地域資料の保存と公開",
      "山田 太郎",
    ],
    [
      "a special issue's theme in larger type above the title is no title",
      [["特集：地域と記憶", 20, 60], ["地域資料の保存と公開", 17, 100], ["山田 太郎", 11, 130], ...BODY(170)],
      "地域資料の保存と公開",
      "山田 太郎",
    ],
    [
      "a kind word before the title on its line is taken off",
      [["研究ノート 地域資料の保存と公開", 17, 100], ["山田 太郎", 11, 130], ...BODY(170)],
      "地域資料の保存と公開",
      "山田 太郎",
    ],
    [
      "a lecture number at the head of the title line is taken off",
      [["2B05 地域資料の保存と公開", 17, 100], ["山田 太郎", 11, 130], ...BODY(170)],
      "地域資料の保存と公開",
      "山田 太郎",
    ],
    [
      "a running head and a venue line in the header band are passed over",
      [["情報学会研究報告", 9, 30], ["Vol.2019-ABC-123 No.4 2019/9/30", 9, 42], ["語の頻度を用いた検索", 16, 90], ["山田 太郎 1,a)", 11, 120], ...BODY(160)],
      "語の頻度を用いた検索",
      "山田 太郎",
    ],
    [
      "Latin names with several initials, and the English names after the Japanese ones are the same authors",
      [["地域の記録を読む", 17, 90], ["山田 太郎 ∗1 鈴木 花子 ∗2", 11, 120], ["Taro Yamada ∗1 Hanako Suzuki ∗2", 10, 134], ...BODY(170)],
      "地域の記録を読む",
      "山田 太郎、鈴木 花子",
    ],
    [
      "names with their affiliations in brackets on lines of their own",
      [["八代集の語彙の変化", 14, 90], ["陳 旭東（東京の大学 文学部）", 11, 112], ["ホドシチェク ボル（大阪の大学）", 11, 127], ["山元 啓史（東京の大学）", 11, 142], ["概要", 9, 170], ...BODY(185)],
      "八代集の語彙の変化",
      "陳 旭東、ホドシチェク ボル、山元 啓史",
    ],
    [
      "names beside their affiliations in cells, under a field label",
      [["古今集の現代語訳の分析", 22, 48], ["AUTHORS | AFFILIATIONS", 10, 113], ["A. B. C. Rahman | Tokyo Institute of Technology", 11, 128], ["D. E. Smith | Osaka University", 11, 147], ...BODY(220)],
      "古今集の現代語訳の分析",
      "A. B. C. Rahman、D. E. Smith",
    ],
    [
      "a thesis cover: the kind, the date, a student number and the faculty are none of title or authors",
      [["2025 年度 卒業論文", 14, 120], ["ほげほげの研究", 21, 260], ["20xx 年 x 月", 18, 350], ["B2TB2512 春日太郎", 17, 470], ["情報大学情報学群", 17, 590], ["知識情報・図書館学類", 17, 620]],
      "ほげほげの研究",
      "春日 太郎",
    ],
    [
      "a student abstract's form row: labels and their values beside the name",
      [["2020 年度 卒業研究発表会", 10, 40], ["地域資料の保存と公開", 16, 80], ["学籍番号 | 17XX123 | 氏名 | 山田 太郎 | 指導教員 | 鈴木 一郎", 10, 110], ...BODY(140)],
      "地域資料の保存と公開",
      "山田 太郎",
    ],
    [
      "an English conference paper by Japanese authors: names and affiliations in columns, e-mail below",
      [
        ["Layout-Aware Reading of Scanned Bulletins", 24, 70],
        ["for Humanities Archives", 24, 100],
        ["Taro Yamada | Hanako Suzuki | Ichiro K. Tanaka", 11, 140],
        ["The University of Tokyo | Kyoto University | Osaka University", 10, 155],
        ["{yamada, suzuki}@example.ac.jp", 9, 168],
        ["Abstract", 10, 200],
        ...BODY(215),
      ],
      "Layout-Aware Reading of Scanned Bulletins for Humanities Archives",
      "Taro Yamada、Hanako Suzuki、Ichiro K. Tanaka",
    ],
    [
      "an English title that asks a question",
      [["Can Machines Read the Account Books of Early Modern Villages?", 18, 90], ["Taro Yamada", 11, 120], ["Abstract", 10, 150], ...BODY(170)],
      "Can Machines Read the Account Books of Early Modern Villages?",
      "Taro Yamada",
    ],
    [
      "an English title with a word that holds the letters d-o-i",
      [["Doing History with Village Account Books", 18, 90], ["Taro Yamada", 11, 120], ["Abstract", 10, 150], ...BODY(170)],
      "Doing History with Village Account Books",
      "Taro Yamada",
    ],
    [
      "an English thesis cover: the kind in the largest type is no title",
      [["Master's Thesis", 22, 100], ["Reading the Account Books of Early Modern Villages", 18, 250], ["Taro Yamada", 14, 320], ["Graduate School of Letters, Osaka University", 12, 345]],
      "Reading the Account Books of Early Modern Villages",
      "Taro Yamada",
    ],
    [
      "a working paper's cover: the series line above the title, the name in capitals, the institute and date",
      [["Discussion Paper Series 21-J-005", 12, 80], ["Regional Archives and the Making of Local History", 20, 250], ["Taro YAMADA", 14, 320], ["Research Institute of Regional Studies", 12, 345], ["March 2021", 12, 380]],
      "Regional Archives and the Making of Local History",
      "Taro YAMADA",
    ],
    [
      "a subtitle in smaller type right under the title joins it; an English title under it does not",
      [["近世村落の水利慣行", 20, 90], ["―用水組合の帳簿から―", 14, 118], ["Water Rights in Early Modern Villages", 12, 140], ["田中 一郎", 12, 165], ...BODY(200)],
      "近世村落の水利慣行―用水組合の帳簿から―",
      "田中 一郎",
    ],
    [
      "a numbered section heading in large type is no title",
      [["令和 6 年度 中間発表 ハンドアウト", 10, 40], ["2 年かけた論文の Title", 14, 53], ["― 詳細な副題 ―", 12, 74], ["博士前期課程 X 年次 言文 花子", 11, 94], ["1. 初めに", 14.4, 140], ...BODY(160)],
      "2年かけた論文のTitle―詳細な副題―",
      "言文 花子",
    ],
  ])("%s", (_, rows, title, authors) => {
    const layout = page(rows);
    const result = pickTitleAndAuthor(layout.lines.map((line) => line.text), layout);
    expect(result?.title.value).toBe(title);
    expect(result?.author?.value).toBe(authors);
  });

  it("finds no block when no line stands out from the body's type, nor in the lower third", () => {
    expect(titleBlock(page([["地域資料の保存と公開", 9, 100], ...BODY(130)]).lines, A4)).toBeUndefined();
    expect(titleBlock(page([...BODY(100, 20), ["地域資料の保存と公開", 18, 600]]).lines, A4)).toBeUndefined();
  });

  it("takes the body's size from most characters, not most lines", () => {
    const lines = page([["題", 20, 50], ["名", 20, 80], ["目", 20, 110], ["本文の長い一行がここに続いていく", 9, 140]]).lines;
    expect(bodySize(lines)).toBe(9);
  });
});

describe("labels at the head of a title line come off; words that only look like labels or venues stay", () => {
  it.each([
    ["2B05 地域資料の保存と公開", "地域資料の保存と公開"],
    ["1I4-GS-7-02 地域資料の保存と公開", "地域資料の保存と公開"],
    ["5ZB-03 地域資料の保存と公開", "地域資料の保存と公開"],
    ["3D-CNN による古文書の判読", "3D-CNNによる古文書の判読"],
    ["［原著論文］ 地域資料の保存と公開", "地域資料の保存と公開"],
    ["Article Reading Village Account Books", "Reading Village Account Books"],
    ["GPT-4 を用いた古文書の翻刻", "GPT-4を用いた古文書の翻刻"],
    ["論文タイトル", "論文タイトル"],
    ["国連第4回世界女性会議の再検討", "国連第4回世界女性会議の再検討"],
    ["論 文 の 書 き 方 と 実 例", "論文の書き方と実例"],
  ])("%s", (line, title) => {
    const layout = page([[line, 17, 100], ["山田 太郎", 11, 130], ...BODY(170)]);
    expect(pickTitleAndAuthor(layout.lines.map((l) => l.text), layout)?.title.value).toBe(title);
  });
});

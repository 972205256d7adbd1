import { describe, expect, it } from "vitest";
import { pickLayoutTitles, type OcrBlock, type OcrLine } from "./layoutTitles";

const line = (text: string, y0: number, height: number, x0 = 100, confidence = 90): OcrLine => ({
  text,
  confidence,
  bbox: { x0, y0, y1: y0 + height },
});
const page = (...lines: OcrLine[]): OcrBlock[] => [{ paragraphs: [{ lines }] }];
const H = 2000;

describe("layout titles", () => {
  it("gives nothing without blocks or without lines of five characters", () => {
    expect(pickLayoutTitles(null, H)).toEqual([]);
    expect(pickLayoutTitles([], H)).toEqual([]);
    expect(pickLayoutTitles(page(line("短い", 100, 40), line("題名", 200, 40)), H)).toEqual([]);
  });

  it("ranks large type near the top first and joins a close follower of similar size", () => {
    const blocks = page(
      line("本文の一行目として続く説明", 900, 20),
      line("地域福祉の再検討", 200, 60),
      line("支援者の語りから", 270, 50),
      line("山田 太郎", 340, 30),
      line("第12巻第3号 2019年", 100, 20),
    );
    expect(pickLayoutTitles(blocks, H)).toEqual([
      "地域福祉の再検討支援者の語りから",
      "地域福祉の再検討",
      "支援者の語りから",
      // An author line is refused only as a follower; on its own it is cleaned like any title.
      "山田太郎",
      "本文の一行目として続く説明",
    ]);
  });

  it("never proposes a line whose top is at 68 % of the page or lower, but may join it as follower", () => {
    const low = 0.68 * H;
    const blocks = page(line("上の方にある題名です", low - 60, 50), line("下にある大きな副題です", low, 50));
    expect(pickLayoutTitles(blocks, H)).toEqual(["上の方にある題名です下にある大きな副題です", "上の方にある題名です"]);
  });

  it.each([
    ["a follower too far below", line("続きの行ですよ", 340, 50)],
    ["a follower in much smaller type", line("続きの行ですよ", 262, 30)],
    ["a follower that ends a sentence", line("続きの行ですよ。", 262, 50)],
    ["an author follower", line("山田 太郎", 262, 50)],
  ])("does not join %s", (_, follower) => {
    const titles = pickLayoutTitles(page(line("見出しの大きな題名", 200, 50), follower), H);
    expect(titles[0]).toBe("見出しの大きな題名");
    expect(titles).not.toContain(`見出しの大きな題名${follower.text}`);
  });

  it("filters headings, numbering, sentences and letterless lines, and cuts the list at five", () => {
    const rejected = page(
      line("要旨 本稿では", 100, 60),
      line("Journal of Studies", 200, 60),
      line("これは文です。", 300, 60),
      line("12345 678", 400, 60),
      line("第3号の特集", 500, 60),
    );
    expect(pickLayoutTitles(rejected, H)).toEqual([]);
    const many = page(...Array.from({ length: 8 }, (_, i) => line(`題名候補その${"一二三四五六七八"[i]}`, 100 + i * 200, 40)));
    expect(pickLayoutTitles(many, H)).toHaveLength(5);
  });

  it("scores by height over the median, position, length, confidence and commas", () => {
    // Equal size and height; the comma penalty puts the second line last although it stands higher.
    const blocks = page(line("甲、乙、丙の関係について", 100, 40), line("地域社会の関係について", 300, 40));
    expect(pickLayoutTitles(blocks, H)).toEqual(["地域社会の関係について", "甲、乙、丙の関係について"]);
    // Heights of 3 or less do not count towards the median; with none left it is 1, so a gap of
    // 2 pixels is already too wide to join.
    const tiny = page(line("小さな題名です", 100, 3), line("小さな副題です", 105, 3));
    expect(pickLayoutTitles(tiny, H)).toEqual(["小さな題名です", "小さな副題です"]);
  });
});

describe("layout titles set on two lines", () => {
  it("puts the joined title before its first line, passing over specks beside the first line", () => {
    const blocks = page(
      line("地方の商店街の再生と", 200, 46, 100),
      line("~\\ノ2ルル", 205, 20, 900),
      line("住民組織の役割", 272, 46, 100),
      line("山田 太郎", 360, 24, 500),
      line("本文の一行目として続く説明", 500, 22),
    );
    expect(pickLayoutTitles(blocks, H).slice(0, 2)).toEqual(["地方の商店街の再生と住民組織の役割", "地方の商店街の再生と"]);
  });
});

describe("the first layout title is the title block", () => {
  const body = (top: number, count = 8) => Array.from({ length: count }, (_, i) => line("本文の一行がここに続いて段落の終わりまで書かれている", top + i * 36, 24));
  // Each row: the recognised lines and the first title expected.
  it.each<[string, OcrLine[], string]>([
    [
      "a running head in the page's top band, longer and higher on the page, is passed over",
      [line("地域社会研究 第38号 2021年 研究論文の部 地方都市の商店街", 60, 26), line("商店街の再生と住民組織", 300, 52), line("山田 太郎", 380, 30), ...body(500)],
      "商店街の再生と住民組織",
    ],
    [
      "a title on three lines in one type, read as one",
      [line("地方都市における商店街の", 260, 50), line("再生と住民組織の役割に", 322, 48), line("関する事例研究", 384, 52), line("山田 太郎", 470, 30), ...body(560)],
      "地方都市における商店街の再生と住民組織の役割に関する事例研究",
    ],
    [
      "a wrapped English title keeps a space between its lines",
      [line("Generation and Evaluation of", 260, 50), line("Editable Graphical Abstracts", 322, 50), line("Taro Yamada", 420, 30), ...body(520)],
      "Generation and Evaluation of Editable Graphical Abstracts",
    ],
    [
      "a lecture number and a paper kind above the title are no part of it",
      [line("2B05", 200, 40), line("研究ノート", 250, 34), line("地域資料の保存と公開", 300, 52), ...body(420)],
      "地域資料の保存と公開",
    ],
  ])("%s", (_, lines, title) => {
    expect(pickLayoutTitles(page(...lines), H)[0]).toBe(title);
  });
});

import { describe, expect, it } from "vitest";
import type { PageLayout } from "./pageLayout";
import { pickTitleAndAuthor, scoreTitleLine } from "./titleAndAuthor";

/** A page of lines set one under another from 100 pt down, each [text, type size], at the left margin. */
function stacked(rows: Array<[string, number]>): PageLayout {
  let top = 100;
  const lines = rows.map(([text, size]) => {
    const line = { text, size, top, bottom: top + size, left: 70, right: 70 + size * text.length, cells: [text] };
    top += size * 1.5;
    return line;
  });
  return { width: 595, height: 842, lines };
}

const kanji45 = "漢".repeat(45);

describe("title line score", () => {
  it.each([
    ["45 kanji at position 0", kanji45, 0, 45 + 70 + 35],
    ["45 kanji at position 3", kanji45, 3, 132],
    ["45 kanji at position 12", kanji45, 12, 80],
    ["45 kanji at position 20", kanji45, 20, 80],
    ["long line: capped length and the length penalty", "漢".repeat(71), 0, 45 + 70 + 35 - 35],
    ["quotes", "『源氏物語』の研究", 0, 9 + 70 + 35 + 20],
    ["heading at the end of the line", "はじめに", 0, 4 + 70 + 35 - 120],
    ["heading followed by a colon", "結論：まとめ", 0, 6 + 70 + 35 - 120],
    ["heading followed by other text", "はじめにの問題", 0, 7 + 70 + 35],
    ["sentence end", "これは文である。", 0, 8 + 70 + 35 - 80],
    ["two commas of either kind", "甲、乙,丙の比較", 0, 8 + 70 + 35 - 45],
    ["one comma", "甲、乙の比較", 0, 6 + 70 + 35],
    ["number start, year and many digits", "2019年度の調査", 0, 9 + 70 + 35 - 40 - 100 - 15 - 35],
    ["table caption", "表1 回答者の属性", 0, 9 + 70 + 35 - 40],
    ["a number counting years", "12 年間の調査記録", 0, 10 + 70 + 35],
    ["a section number", "12 調査の記録です", 0, 10 + 70 + 35 - 40],
    ["section word", "研究ノート 地域福祉", 0, 10 + 70 + 35 - 100],
    ["Latin line without kana or kanji", "Social Work Practice", 2, 20 + 58],
  ])("%s", (_, line, position, score) => {
    expect(scoreTitleLine(line, position)).toBe(score);
  });
});

describe("title and author from page-1 lines", () => {
  it("skips the society and section lines, joins a dash subtitle and finds the author line below", () => {
    const lines = [
      "日本社会福祉学会",
      "研究ノート",
      "社会福祉実践における関係の再検討",
      "―支援者の語りから―",
      "山田 太郎* 鈴木 花子**",
      "要旨",
    ];
    expect(pickTitleAndAuthor(lines)).toEqual({
      title: { value: "社会福祉実践における関係の再検討―支援者の語りから―", found: "社会福祉実践における関係の再検討―支援者の語りから―" },
      author: { value: "山田 太郎、鈴木 花子", found: "山田 太郎* 鈴木 花子**" },
    });
  });

  it("cleans spaces out of the title but reports the text as found", () => {
    const result = pickTitleAndAuthor(["近代 日本 に おける 出版 文化", "佐藤 健一"]);
    expect(result?.title).toEqual({ value: "近代日本における出版文化", found: "近代 日本 に おける 出版 文化" });
    expect(result?.author).toEqual({ value: "佐藤 健一", found: "佐藤 健一" });
  });

  it("joins a following Japanese line unless the title ends a sentence; a dash line is always joined", () => {
    // The follower mentions a university, so it can only ever be a subtitle, never the title.
    expect(pickTitleAndAuthor(["地域福祉計画の策定過程", "大学と地域の連携"])?.title.value).toBe(
      "地域福祉計画の策定過程大学と地域の連携",
    );
    expect(pickTitleAndAuthor(["地域福祉計画を考える。", "大学と地域の連携"])?.title.value).toBe("地域福祉計画を考える。");
    expect(pickTitleAndAuthor(["地域福祉計画を考える。", "―大学と地域の連携"])?.title.value).toBe(
      "地域福祉計画を考える。―大学と地域の連携",
    );
  });

  it.each([
    ["a numbering line", "第12巻第3号"],
    ["a keyword label", "キーワード：地域"],
    ["an author line", "山田 太郎"],
  ])("does not join %s as subtitle", (_, next) => {
    expect(pickTitleAndAuthor(["地域福祉計画の策定過程", next])?.title.value).toBe("地域福祉計画の策定過程");
  });

  it("looks for the author only within the six lines after the title", () => {
    const filler = ["(a)", "(b)", "(c)", "(d)", "(e)", "(f)"];
    expect(pickTitleAndAuthor(["地域福祉計画の策定過程", ...filler, "山田 太郎"])?.author).toBeUndefined();
    expect(pickTitleAndAuthor(["地域福祉計画の策定過程", ...filler.slice(1), "山田 太郎"])?.author?.value).toBe(
      "山田 太郎",
    );
  });

  it("considers only the lines before an abstract heading, or the first 25 when it opens the page", () => {
    const lines = ["短い", "要 旨：本稿は", "地域福祉計画の策定過程"];
    expect(pickTitleAndAuthor(lines)).toBeUndefined();
    const withHeadingFirst = ["Abstract", ...Array.from({ length: 24 }, () => "短い"), "地域福祉計画の策定過程"];
    expect(pickTitleAndAuthor(withHeadingFirst)).toBeUndefined();
    expect(pickTitleAndAuthor(["Abstract", "地域福祉計画の策定過程"])?.title.value).toBe("地域福祉計画の策定過程");
  });

  it.each([
    ["journal and society lines", ["Journal of Social Welfare", "日本教育学会"]],
    ["affiliations and dates", ["東京大学大学院", "2019年4月受理"]],
    ["numbering and pages", ["紀要 第12巻", "p.45 から"]],
    ["too short or without letters", ["短い題名", "12345678"]],
    ["section words", ["特集 地域の未来を考える", "キーワード: 地域"]],
  ])("proposes nothing from %s", (_, lines) => {
    expect(pickTitleAndAuthor(lines)).toBeUndefined();
  });

  it("prefers the earlier of two equally scored lines", () => {
    // From position 12 on the position adds nothing, and a sentence end keeps the next line apart.
    const filler = Array.from({ length: 12 }, () => "短い");
    expect(pickTitleAndAuthor([...filler, "あいうえお。", "かきくけこ。"])?.title.found).toBe("あいうえお。");
  });
});

describe("title and author on real first-page layouts", () => {
  // Each row: page-1 lines, the title and the author line expected. The first row of each group
  // is a layout the first rules already read right.
  it.each<[string, string[], string | undefined, string | undefined]>([
    ["abstract heading 要旨", ["地域福祉計画の策定過程", "山田 太郎", "要旨", "本稿は。"], "地域福祉計画の策定過程", "山田 太郎"],
    ["abstract heading 概要 with a colon", ["地域福祉計画の策定過程", "山田 太郎", "概要 ：本稿は地域の計画を論じる．計画の過程を追う．"], "地域福祉計画の策定過程", "山田 太郎"],
    ["abstract heading 概 要 spaced", ["地域福祉計画の策定過程", "山田 太郎 鈴木 仁", "概 要", "計画の過程を追う．"], "地域福祉計画の策定過程", "山田 太郎、鈴木 仁"],
    ["abstract heading あらまし", ["地域福祉計画の策定過程", "山田 太郎", "あらまし 本稿は計画の過程を追う"], "地域福祉計画の策定過程", "山田 太郎"],
    ["an abstract sentence in full-width stops", ["本研究では，地域の計画の過程を明らかにする．", "地域福祉計画の策定過程", "山田 太郎"], "地域福祉計画の策定過程", "山田 太郎"],
    ["a society line before the title", ["日本教育学会", "地域福祉計画の策定過程", "山田 太郎"], "地域福祉計画の策定過程", "山田 太郎"],
    ["a title naming a society", ["情報学会論文誌", "情報学会論文誌への投稿の手引き", "山田 太郎 1,a) 鈴木 花子 2"], "情報学会論文誌への投稿の手引き", "山田 太郎、鈴木 花子"],
    ["a numbered symposium header", ["第 27 回 画像の認識・理解シンポジウム", "地域の画像を読む", "山田 太郎 1,a)"], "地域の画像を読む", "山田 太郎"],
    ["an academic-year header", ["2020年度 情報学会全国大会", "地域の画像を読む", "山田 太郎∗1"], "地域の画像を読む", "山田 太郎"],
    ["a report header", ["情報学会研究報告", "IPSJ SIG Technical Report", "語の頻度を用いた", "Web からの検索", "山田 太郎 1,a) 鈴木 花子 1,b)", "概要 ：本研究では．"], "語の頻度を用いたWebからの検索", "山田 太郎、鈴木 花子"],
    ["a section number before a heading", ["1 はじめに", "地域福祉計画の策定過程"], "地域福祉計画の策定過程", undefined],
    ["a number counting years", ["令和 6 年度 中間発表", "2 年かけた論文の Title", "― 詳細な副題 ―", "博士前期課程 2 年次 山田 花子", "指導教員： A 准教授 , B 教授", "目次"], "2年かけた論文のTitle―詳細な副題―", "山田 花子"],
    ["a dash subtitle below its title", ["社会福祉実践の再検討", "―支援者の語りから―", "山田 太郎"], "社会福祉実践の再検討―支援者の語りから―", "山田 太郎"],
    ["a title broken after a colon, with a dash subtitle", ["民主主義とインターネット：", "誤情報・分極化に関する実証分析", "―日本における「ジレンマ」の役割―", "東京大学 法学部", "学籍番号 1234567 山田 花子", "2025 年 12 月 18 日", "概要"], "民主主義とインターネット：誤情報・分極化に関する実証分析―日本における「ジレンマ」の役割―", "山田 花子"],
    ["a wrapped English title", ["DO NOT DISTRIBUTE.", "Layout Repair: Undoing Stuck Elements", "in Discrete Generative Models", "山田 太郎 1,a) 鈴木 花子 2,b)", "概要 図 1"], "Layout Repair: Undoing Stuck Elements in Discrete Generative Models", "山田 太郎、鈴木 花子"],
    ["an English title under the Japanese one stays apart", ["広告の停止予測", "Stop Prediction for Advertisements", "山田 太郎 ∗ 1 鈴木 花子 ∗ 2", "∗ 1 東京大学 文学部 ∗ 2 株式会社 山田"], "広告の停止予測", "山田 太郎、鈴木 花子"],
    ["an unmarked author line below the title", ["頑健な画像診断のための hair augmentation", "山田 太郎 鈴木 仁", "東京大学 大学院 理工学研究科"], "頑健な画像診断のためのhair augmentation", "山田 太郎、鈴木 仁"],
    ["an affiliation below the title", ["確率モデルによる考察", "東京大学理学部物理学科 4 年", "山崎研究室所属", "山田太郎 (1A2B345-6)", "2015 年 3 月 2 日"], "確率モデルによる考察", "山田 太郎"],
    ["a bracketed subtitle", ["論文の準備方法", "（ sample.cls version 2.01 ）", "山田 太郎 1 , a) 鈴木 花子 1"], "論文の準備方法（sample.cls version 2.01）", "山田 太郎、鈴木 花子"],
    ["a thesis cover with labels", ["東京工科大学 経済学群", "2025 年度 卒業論文", "題名が一目で分かるようにつける", "副題はあってもなくてもよい", "氏名 山田太郎", "指導教員氏名 鈴木花子"], "題名が一目で分かるようにつける副題はあってもなくてもよい", "山田 太郎"],
    ["a section word alone, and at the head of a longer word", ["研究ノート", "論文の題名を決める", "山田 花子"], "論文の題名を決める", "山田 花子"],
  ])("%s", (_, lines, title, author) => {
    const result = pickTitleAndAuthor(lines);
    expect(result?.title.value).toBe(title);
    expect(result?.author?.value).toBe(author);
  });
});

describe("title by type size where the text layer gives it", () => {
  // Each row: [text, type size] per line; the title expected with the sizes and without them.
  it.each<[string, Array<[string, number]>, string, string]>([
    [
      "the title in the largest type, as the text alone already finds it",
      [["地域福祉計画の策定過程", 20], ["山田 太郎", 12], ["本文の一行目です", 10], ["本文の二行目です", 10]],
      "地域福祉計画の策定過程",
      "地域福祉計画の策定過程",
    ],
    [
      "a long header in body type above a short title in large type",
      [["国際地域研究集会の報告集の刊行に寄せて", 9], ["地域の記憶を編む", 20], ["山田 太郎", 12], ["本文の一行目です", 10], ["本文の二行目です", 10]],
      "地域の記憶を編む",
      "国際地域研究集会の報告集の刊行に寄せて地域の記憶を編む",
    ],
    [
      "two lines in the same large type, the second without kana or kanji",
      [["語の頻度分析を用いた", 19], ["Web search of tasks", 19], ["山田 太郎 1,a)", 11], ["本文の一行目です", 9], ["本文の二行目です", 9]],
      "語の頻度分析を用いたWeb search of tasks",
      "語の頻度分析を用いた",
    ],
    [
      "an English title under the Japanese one in smaller type stays apart",
      [["広告の停止予測について", 17], ["Stop Prediction of Advertisements", 12], ["山田 太郎 ∗ 1", 11], ["本文の一行目です", 9]],
      "広告の停止予測について",
      "広告の停止予測について",
    ],
  ])("%s", (_, sized, withSizes, textAlone) => {
    const lines = sized.map(([text]) => text);
    expect(pickTitleAndAuthor(lines, stacked(sized))?.title.value).toBe(withSizes);
    expect(pickTitleAndAuthor(lines)?.title.value).toBe(textAlone);
  });
});

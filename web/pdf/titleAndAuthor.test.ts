import { describe, expect, it } from "vitest";
import { pickTitleAndAuthor, scoreTitleLine } from "./titleAndAuthor";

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

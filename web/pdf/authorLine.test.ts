import { describe, expect, it } from "vitest";
import { formatAuthorLine, isAuthorLine, splitPersonName } from "./authorLine";

describe("author lines", () => {
  it.each([
    // Forms the first rules already read
    ["山田 太郎", "山田 太郎"],
    ["山田太郎", "山田 太郎"],
    ["山 田 太 郎", "山田 太郎"],
    ["山田 太郎* 鈴木 花子**", "山田 太郎、鈴木 花子"],
    ["山田 太郎＊ 鈴木 花子※ 佐藤 一＊", "山田 太郎、鈴木 花子、佐藤 一"],
    ["山田 太郎*", "山田 太郎"],
    ["田中 ひろし", "田中 ひろし"],
    ["佐々木 一郎", "佐々木 一郎"],
    // A name printed with its space keeps it where printed.
    ["林 由紀子", "林 由紀子"],
    ["陳 旭東（東京科学大学 環境・社会理工学院）", "陳 旭東"],
    // Marks in digits and letters, daggers and the asterisk operator
    ["山田 太郎 1,a) 鈴木 花子 2,b)", "山田 太郎、鈴木 花子"],
    ["佐藤 花子 2", "佐藤 花子"],
    ["山田 太郎2", "山田 太郎"],
    ["山田 太郎 ∗ 1 鈴木 花子 ∗ 1 関 一 ∗ 2", "山田 太郎、鈴木 花子、関 一"],
    ["山田 太郎 † 1,a) 鈴木 花子 1, † 1,b)", "山田 太郎、鈴木 花子"],
    ["山田 太郎 1 , a) 佐藤 次郎 1 学会 花子 1, † 1 , b)", "山田 太郎、佐藤 次郎、学会 花子"],
    ["山田 太郎1) 鈴木 花子2)", "山田 太郎、鈴木 花子"],
    ["○山田 太郎（東京大学），鈴木 花子（京都大学）", "山田 太郎、鈴木 花子"],
    // Separators, unmarked runs of names, affiliations in brackets
    ["山田 太郎，鈴木 花子", "山田 太郎、鈴木 花子"],
    ["山田太郎・鈴木花子", "山田 太郎、鈴木 花子"],
    ["山田 太郎 鈴木 花子", "山田 太郎、鈴木 花子"],
    ["山田 太郎 鈴木 仁", "山田 太郎、鈴木 仁"],
    ["山田 太郎（大学）", "山田 太郎"],
    ["山田 太郎（東京大学）・鈴木 花子（京都大学）", "山田 太郎、鈴木 花子"],
    ["山田太郎 (1A2B345-6)", "山田 太郎"],
    // Labels before the name
    ["氏名 山田太郎", "山田 太郎"],
    ["著者：山田 太郎", "山田 太郎"],
    ["学籍番号 1320000000 山田 太郎", "山田 太郎"],
    ["博士前期課程 2 年次 山田 花子", "山田 花子"],
    ["B2TB2512 山田太郎", "山田 太郎"],
    ["23-XXXXX 本郷 弥生", "本郷 弥生"],
    // Latin script
    ["Taro Yamada", "Taro Yamada"],
    ["Taro YAMADA and Hanako SUZUKI", "Taro YAMADA、Hanako SUZUKI"],
    ["Taro Yamada 1 , a) Makoto P. Kato 1 , b)", "Taro Yamada、Makoto P. Kato"],
    ["A. B. C. Rahman, D. E. Smith", "A. B. C. Rahman、D. E. Smith"],
    ["A.B. Rahman and Taro Yamada", "A.B. Rahman、Taro Yamada"],
    ["Bor Hodošček", "Bor Hodošček"],
    // Small capitals read back as capitals: the name as it is written.
    ["TAKURO KAWADA 1,a) SHUNSUKE KITADA 1,b)", "Takuro Kawada、Shunsuke Kitada"],
  ])("%s is an author line formatted %s", (line, formatted) => {
    expect(isAuthorLine(line)).toBe(true);
    expect(formatAuthorLine(line)).toBe(formatted);
  });

  it.each([
    "ジョーンズ",
    "要 旨",
    "概 要",
    "はじめに",
    "キーワード",
    "山田",
    "山田 太郎 鈴木 花子 佐藤",
    "",
    // Affiliations, supervisors and form labels
    "東京大学 文学部",
    "法政大学 大学院 理工学研究科 応用情報工学専攻",
    "早稲田大学文学部史学科 4 年",
    "山崎研究室所属",
    "指導教員氏名 山田太郎",
    "指導教員： A 准教授 , B 教授",
    "∗ 1 東京大学 文学部 ∗ 2 株式会社 山田",
    // Second lines of titles, dates and Latin titles
    "の生成と評価",
    "近代 日本 に おける 出版 文化",
    "2025 年 7 月 24 日",
    "Stop Prediction for Ad Creatives",
    "Robust classification of archive images",
    "A. B. C. D. E. Rahman",
    "Generation and Evaluation of",
  ])("%s is no author line", (line) => {
    expect(isAuthorLine(line)).toBe(false);
  });

  it("splits three and four character names after the second character only", () => {
    expect(splitPersonName("佐藤 健")).toBe("佐藤 健");
    expect(splitPersonName("  佐々木  一郎 ")).toBe("佐々木 一郎");
    expect(splitPersonName("長谷川 まり子")).toBe("長谷川 まり子");
    expect(splitPersonName("John  Smith")).toBe("John Smith");
  });
});

import { describe, expect, it } from "vitest";
import { formatAuthorLine, isAuthorLine, splitPersonName } from "./authorLine";

describe("author lines", () => {
  it.each([
    ["山田 太郎", "山田 太郎"],
    ["山田太郎", "山田 太郎"],
    ["山 田 太 郎", "山田 太郎"],
    ["山田 太郎* 鈴木 花子**", "山田 太郎、鈴木 花子"],
    ["山田 太郎＊ 鈴木 花子※ 佐藤 一＊", "山田 太郎、鈴木 花子、佐藤 一"],
    ["山田 太郎*", "山田 太郎"],
    ["田中 ひろし", "田中 ひろし"],
    ["佐々木 一郎", "佐々木 一郎"],
    ["林 由紀子", "林由 紀子"],
  ])("%s is an author line formatted %s", (line, formatted) => {
    expect(isAuthorLine(line)).toBe(true);
    expect(formatAuthorLine(line)).toBe(formatted);
  });

  it.each([
    "山田 太郎 鈴木 花子",
    "Taro Yamada",
    "ジョーンズ",
    "山田 太郎（大学）",
    "要 旨",
    "はじめに",
    "キーワード",
    "山田 太郎2",
    "山田",
    "山田 太郎 鈴木 花子 佐藤",
    "",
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

import { describe, expect, it } from "vitest";
import { createReference } from "../store/reference";
import type { Author, CitationOptions, Reference } from "../store/types";
import { citationSurname, renderCitation } from "./render";
import { defaultTemplates } from "./templates";

const body = (id: string) => defaultTemplates.find((template) => template.id === id)!.body;
const person = (displayName: string, familyName = "", givenName = ""): Author => ({ familyName, givenName, displayName });
const entry = (fields: Partial<Reference>): Reference => ({ ...createReference(), ...fields });

const full = entry({
  title: "近代日本の宗教",
  authors: [person("山田 太郎", "山田", "太郎"), person("鈴木 花子", "鈴木", "花子")],
  year: "2020",
  journal: "宗教研究",
  volume: "12",
  issue: "3",
  pages: "1-20",
  doi: "10.1234/abc",
});

describe("renderCitation", () => {
  it.each<[string, string, Reference, CitationOptions | undefined, string]>([
    ["jp, every field", body("jp"), full, undefined, "山田 太郎・鈴木 花子「近代日本の宗教」『宗教研究』第12巻第3号、2020年、1-20頁。"],
    [
      "blank authors leave no empty name between separators",
      body("min"),
      entry({ authors: [person(""), person("山田 太郎"), person(" "), person("鈴木 花子")], year: "2020" }),
      undefined,
      "山田 太郎・鈴木 花子（2020）",
    ],
    ["jp, every field empty", body("jp"), entry({}), undefined, "、年、頁。"],
    ["jp, volume without issue", body("jp"), entry({ volume: "12", year: "2020" }), undefined, "第12巻、2020年、頁。"],
    ["apa, every field", body("apa"), full, undefined, "山田 太郎・鈴木 花子 (2020). 近代日本の宗教. 宗教研究, 12(3), 1-20. https://doi.org/10.1234/abc"],
    ["apa, volume without issue", body("apa"), { ...full, issue: "" }, undefined, "山田 太郎・鈴木 花子 (2020). 近代日本の宗教. 宗教研究, 12, 1-20. https://doi.org/10.1234/abc"],
    ["apa, no volume, issue or DOI", body("apa"), entry({ title: "T", year: "2020" }), undefined, "(2020). T. , , . https://doi.org/"],
    ["min, empty year", body("min"), entry({ title: "題" }), undefined, "題"],
    ["cite, no authors keeps the one space", body("cite"), entry({ year: "2020" }), undefined, "（ 2020）"],
    ["cite, surname of the first author", body("cite"), full, undefined, "（山田 2020）"],
    ["cite-page, no options", body("cite-page"), full, undefined, "（山田 2020：1-2）"],
    ["cite-page, empty page", body("cite-page"), full, { citationPage: "" }, "（山田 2020：1-2）"],
    ["cite-page, page given", body("cite-page"), full, { citationPage: "42" }, "（山田 2020：42）"],
    ["page placeholder in any template", "[論文タイトル] p.[仮ページ]", full, undefined, "近代日本の宗教 p.1-2"],
    ["unknown or blank-padded names print nothing", "[頁]A[ 発行年]B[発行年 ]C", full, undefined, "ABC"],
    ["names compare exactly (width)", "[ＤＯＩ][DOI]", full, undefined, "10.1234/abc"],
    ["unclosed bracket and [] stay", "[] [発行年] [発行年", full, undefined, "[] 2020 [発行年"],
    ["a second [ makes one longer token", "[[発行年]]", full, undefined, "]"],
    ["a token may span a line break", "a[発行\n年]b", full, undefined, "ab"],
    ["inserted values are not scanned again", "[論文タイトル]", entry({ title: "[発行年]の謎" }), undefined, "[発行年]の謎"],
    ["values inserted untrimmed", "<[巻]>", entry({ volume: " 5 " }), undefined, "< 5 >"],
    ["a lone line break survives", "[発行年]\n[巻]", full, undefined, "2020\n12"],
    ["two line breaks or break and space become one space", "a\n\nb \nc\u3000\u3000d", full, undefined, "a b c d"],
    ["empty pairs in a title go too", "[論文タイトル]", entry({ title: "研究()「」序説" }), undefined, "研究序説"],
    ["pairs met through a deletion stay", "(())（（））", full, undefined, "()（）"],
    ["runs of ideographic commas become one", "[巻]、、[号]、、、x", entry({}), undefined, "、x"],
    ["white space at the ends goes", "\u3000 [発行年] \n", full, undefined, "2020"],
    ["absent field inserts nothing", "[URL]|[閲覧日]", { ...full, url: undefined } as unknown as Reference, undefined, "|"],
  ])("%s", (_, template, reference, options, expected) => {
    expect(renderCitation(template, reference, options)).toBe(expected);
  });
});

describe("citationSurname", () => {
  it.each<[string, Author | undefined, string]>([
    ["no author", undefined, ""],
    ["family and given set", person("John Smith", "Smyth", "John"), "Smyth"],
    ["first word of a spaced name", person("関口 太郎"), "関口"],
    ["ideographic space separates words", person("関口\u3000太郎"), "関口"],
    ["one-character family name", person("林太郎"), "林"],
    ["one-character name after the word rule", person("林 太郎"), "林"],
    ["kanji run of four: first two", person("山田太郎"), "山田"],
    ["comma form with family name", person("Smith, John", "Smith,"), "Smith"],
    ["full-width comma form", person("Smith，John"), "Smith"],
    ["display equals family", person("佐藤", "佐藤"), "佐藤"],
    ["family differs from display run together", person("佐藤花子", "佐藤"), "佐藤"],
    ["katakana of three without ー", person("スミス"), "スミ"],
    ["katakana with ー keeps the family name", person("シューマン", "シューマン"), "シューマン"],
    ["middle dot breaks the kana run", person("ジョン・スミス"), "ジョン・スミス"],
    ["two kanji stay whole", person("山田"), "山田"],
    ["empty display falls back to the trimmed family", person("", "  山田太郎 "), "山田太郎"],
    ["Latin single word", person("Smith"), "Smith"],
  ])("%s", (_, author, expected) => {
    expect(citationSurname(author)).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";
import { parseAuthorName } from "./authorName";

describe("parseAuthorName", () => {
  it.each([
    // Family name, comma, given name.
    { text: "佐藤, 健一", family: "佐藤", given: "健一", display: "佐藤 健一" },
    { text: "Schneider, Anna Maria", family: "Schneider", given: "Anna Maria", display: "Schneider Anna Maria" },
    { text: "Yamada,Taro", family: "Yamada", given: "Taro", display: "Yamada Taro" },
    { text: "山田，太郎", family: "山田", given: "太郎", display: "山田 太郎" },
    { text: "van Beethoven, Ludwig", family: "van Beethoven", given: "Ludwig", display: "van Beethoven Ludwig" },
    { text: "Smith,", family: "Smith", given: "", display: "Smith" },
    // Latin script without a comma: given name first, shown as written.
    { text: "Anna Maria Schneider", family: "Schneider", given: "Anna Maria", display: "Anna Maria Schneider" },
    { text: "Taro Yamada", family: "Yamada", given: "Taro", display: "Taro Yamada" },
    { text: "Ludwig van Beethoven", family: "van Beethoven", given: "Ludwig", display: "Ludwig van Beethoven" },
    { text: "Pieter van der Berg", family: "van der Berg", given: "Pieter", display: "Pieter van der Berg" },
    { text: "de Gaulle", family: "de Gaulle", given: "", display: "de Gaulle" },
    { text: "Ludwig Van Beethoven", family: "Beethoven", given: "Ludwig Van", display: "Ludwig Van Beethoven" },
    { text: "anna schneider", family: "schneider", given: "anna", display: "anna schneider" },
    { text: "José García", family: "García", given: "José", display: "José García" },
    // Japanese and Chinese script: family name first, as before.
    { text: "山田 太郎", family: "山田", given: "太郎", display: "山田 太郎" },
    { text: "  山田\u3000\t太郎 ", family: "山田", given: "太郎", display: "山田 太郎" },
    { text: "山田太郎", family: "山田太郎", given: "", display: "山田太郎" },
    { text: "毛 沢東", family: "毛", given: "沢東", display: "毛 沢東" },
    { text: "やまだ たろう", family: "やまだ", given: "たろう", display: "やまだ たろう" },
    // Neither script, one word, or nothing: kept as written.
    { text: "Yamada", family: "Yamada", given: "", display: "Yamada" },
    { text: "山田、太郎", family: "山田、太郎", given: "", display: "山田、太郎" },
    { text: ", ,", family: "", given: "", display: "" },
    { text: "", family: "", given: "", display: "" },
  ])("'$text'", ({ text, family, given, display }) => {
    expect(parseAuthorName(text)).toEqual({ familyName: family, givenName: given, displayName: display });
  });
});

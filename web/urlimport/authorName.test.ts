import { describe, expect, it } from "vitest";
import { parseAuthorName } from "./authorName";

describe("parseAuthorName", () => {
  it.each([
    { text: "山田 太郎", family: "山田", given: "太郎", display: "山田 太郎" },
    { text: "  山田\u3000\t太郎 ", family: "山田", given: "太郎", display: "山田 太郎" },
    { text: "Yamada, Taro", family: "Yamada", given: "Taro", display: "Yamada, Taro" },
    { text: "山田太郎", family: "山田太郎", given: "", display: "山田太郎" },
    { text: "Taro Yamada", family: "Taro", given: "Yamada", display: "Taro Yamada" },
    { text: "van der Berg Jan", family: "van", given: "der Berg Jan", display: "van der Berg Jan" },
    { text: "山田，太郎", family: "山田，太郎", given: "", display: "山田，太郎" },
    { text: "山田、太郎", family: "山田、太郎", given: "", display: "山田、太郎" },
    { text: ", ,", family: ", ,", given: "", display: ", ," },
    { text: "", family: "", given: "", display: "" },
  ])("'$text'", ({ text, family, given, display }) => {
    expect(parseAuthorName(text)).toEqual({ familyName: family, givenName: given, displayName: display });
  });
});

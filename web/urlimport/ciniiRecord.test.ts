import { describe, expect, it } from "vitest";
import { pickLanguageText } from "./ciniiRecord";

describe("pickLanguageText", () => {
  it.each([
    { value: [{ "@language": "en", "@value": "Religion" }, { "@language": "ja", "@value": " 宗教 " }], text: "宗教" },
    { value: [{ "@language": "en", "@value": "Religion" }, { "@language": "ja-Kana", "@value": "シュウキョウ" }], text: "Religion" },
    { value: [{ "@language": "ja", "@value": "" }, "二番目"], text: "" },
    { value: { "@value": "\u3000単一\u00a0" }, text: "単一" },
    { value: { "@value": 12 }, text: "12" },
    { value: "文字列", text: "文字列" },
    { value: 2020, text: "2020" },
    { value: [3, 4], text: "3" },
    { value: { "@id": "https://x" }, text: "" },
    { value: [], text: "" },
    { value: null, text: "" },
    { value: undefined, text: "" },
    { value: true, text: "" },
  ])("$value gives '$text'", ({ value, text }) => {
    expect(pickLanguageText(value, "ja")).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { authorsFromText } from "../detail/authorsFromText";
import { ciniiSearchUrl, scholarSearchUrl, searchPhrase } from "../detail/searchLinks";
import { createReference } from "../../store/reference";
import { splitTagText, uniqueInOrder } from "./tagText";
import { isWebAddress } from "./webAddress";

describe("splitTagText", () => {
  it.each([
    ["福祉、家族/子ども", ["福祉", "家族/子ども"]],
    ["a,b;c；d\ne\r\nf\tg", ["a", "b", "c", "d", "e", "f", "g"]],
    ["  spaced  ,, 、、 next ", ["spaced", "next"]],
    ["、 ,;\t", []],
    ["full，width", ["full，width"]],
  ])("%j", (text, pieces) => {
    expect(splitTagText(text)).toEqual(pieces);
  });

  it.each([
    ["a short list", ["b", "a", "b", "c", "a"], ["b", "a", "c"]],
    ["a long list", [...Array.from({ length: 20 }, (_, i) => `t${i % 12}`), "Ｔ0", "T0"], [...Array.from({ length: 12 }, (_, i) => `t${i}`), "Ｔ0", "T0"]],
  ])("keeps each tag of %s once at its first place, comparing exact texts", (_case, texts, unique) => {
    expect(uniqueInOrder(texts)).toEqual(unique);
  });
});

describe("isWebAddress", () => {
  it.each([
    ["https://cir.nii.ac.jp/crid/1", true],
    ["HTTPS://DOI.ORG/10.1/x", true],
    ["  Http://example.org  ", true],
    ["ftp://example.org", false],
    ["see https://example.org", false],
    ["httpx://example.org", false],
  ])("%j → %s", (text, expected) => {
    expect(isWebAddress(text)).toBe(expected);
  });
});

describe("authorsFromText", () => {
  it("splits at ・ , and 、 but not at the full-width comma", () => {
    expect(authorsFromText("山田 太郎、佐藤 花子")).toEqual([
      { familyName: "山田太郎", givenName: "", displayName: "山田 太郎" },
      { familyName: "佐藤花子", givenName: "", displayName: "佐藤 花子" },
    ]);
    expect(authorsFromText("A Smith,B　Jones・C").map((author) => author.familyName)).toEqual(["ASmith", "BJones", "C"]);
    expect(authorsFromText("甲，乙")).toHaveLength(1);
  });

  it("drops pieces that are blank", () => {
    expect(authorsFromText(" ・ 、 山田 ・")).toEqual([{ familyName: "山田", givenName: "", displayName: "山田" }]);
    expect(authorsFromText("")).toEqual([]);
  });
});

describe("search links", () => {
  it("encode the title and authors as one URI component", () => {
    const reference = {
      ...createReference(),
      title: " 福祉 & 家族? ",
      authors: authorsFromText("山田 太郎・佐藤"),
    };
    const phrase = searchPhrase(reference);
    expect(phrase).toBe("福祉 & 家族?  山田 太郎・佐藤");
    expect(ciniiSearchUrl("a b&c/d'(e)")).toBe("https://cir.nii.ac.jp/all?q=a%20b%26c%2Fd'(e)");
    expect(scholarSearchUrl("山")).toBe("https://scholar.google.com/scholar?q=%E5%B1%B1");
  });
});

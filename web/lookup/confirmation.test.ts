import { describe, expect, it } from "vitest";
import { confirmsEntry, isAcceptableHit, isStrongHit, mergeHitFields } from "./confirmation";
import { author, entry, hit } from "./fixtures/entries";

describe("isStrongHit", () => {
  it.each([
    { score: 92, reasons: ["タイトル類似 95%"], strong: true },
    { score: 90, reasons: ["発行年一致", "タイトル完全一致"], strong: true },
    { score: 90, reasons: ["タイトル類似 90%"], strong: true },
    { score: 99, reasons: ["タイトル類似 100%"], strong: true },
    { score: 95, reasons: ["タイトル類似 88%", "著者一致"], strong: false },
    { score: 95, reasons: ["タイトル類似 89%"], strong: false },
    { score: 89, reasons: ["タイトル完全一致"], strong: false },
    { score: 95, reasons: ["タイトル類似 101%"], strong: false },
    { score: 95, reasons: ["タイトル類似 ９５%"], strong: false },
    { score: 95, reasons: ["タイトル類似  95%"], strong: false },
    { score: 95, reasons: [" タイトル完全一致"], strong: false },
    { score: 100, reasons: [], strong: false },
  ])("score $score with $reasons: $strong", ({ score, reasons, strong }) => {
    expect(isStrongHit(hit({ matchScore: score, matchReasons: reasons }))).toBe(strong);
  });
});

describe("isAcceptableHit", () => {
  const agreeing = { year: "2020", journal: "宗教研究", volume: "94" };
  const base = entry({ title: "近代日本の宗教", ...agreeing });
  const good = hit({ title: "近代日本の宗教と国家", matchScore: 55, ...agreeing });

  it.each([
    { name: "prefix of 7 in 10 code units, three equal fields, entry without authors", ref: base, candidate: good, ok: true },
    { name: "either side may be the shorter", ref: { ...base, title: "近代日本の宗教と国家" }, candidate: { ...good, title: "近代日本の宗教" }, ok: true },
    { name: "score 54", ref: base, candidate: { ...good, matchScore: 54 }, ok: false },
    { name: "a prefix shorter than 6", ref: { ...base, title: "宗教" }, candidate: { ...good, title: "宗教と国家の研究" }, ok: false },
    { name: "6 of 20 code units (0.3)", ref: { ...base, title: "abcdef" }, candidate: { ...good, title: "abcdefghijklmnopqrst" }, ok: false },
    { name: "6 of 17 code units (about 0.353)", ref: { ...base, title: "abcdef" }, candidate: { ...good, title: "abcdefghijklmnopq" }, ok: true },
    { name: "equal titles of 6 after normalisation", ref: { ...base, title: "ＡＢＣ・ｄｅｆ" }, candidate: { ...good, title: "abc def" }, ok: true },
    { name: "titles that differ inside", ref: base, candidate: { ...good, title: "近代中国の宗教と国家" }, ok: false },
    { name: "only two equal fields", ref: base, candidate: { ...good, volume: "95" }, ok: false },
    { name: "two empty years do not count as equal", ref: { ...base, year: "" }, candidate: { ...good, year: "" }, ok: false },
    { name: "a year against an empty year does not count", ref: base, candidate: { ...good, year: "" }, ok: false },
    { name: "pages with a hyphen and an en dash count as equal", ref: { ...base, year: "", pages: "12-34" }, candidate: { ...good, year: "2020", pages: "12–34" }, ok: true },
    { name: "an entry with authors needs the author reason", ref: { ...base, authors: [author("山田")] }, candidate: good, ok: false },
    { name: "the author reason satisfies it", ref: { ...base, authors: [author("山田")] }, candidate: { ...good, matchReasons: ["著者一致"] }, ok: true },
  ])("$name", ({ ref, candidate, ok }) => {
    expect(isAcceptableHit(ref, candidate)).toBe(ok);
  });

  it("confirms a strong hit whatever the entry's fields", () => {
    const strong = hit({ title: "まったく別の題", matchScore: 92, matchReasons: ["タイトル類似 95%"] });
    expect(confirmsEntry(entry({ title: "近代日本の宗教", authors: [author("山田")] }), strong)).toBe(true);
    expect(confirmsEntry(base, { ...good, matchScore: 54 })).toBe(false);
  });
});

describe("mergeHitFields", () => {
  it("takes the hit's non-empty values, keeps the entry's where the hit has none, and has the ten keys only", () => {
    const ref = entry({ title: "旧題", doi: "10.1/old", url: "https://old", authors: [author("山田")], memo: "keep", publisher: "P" });
    const patch = mergeHitFields(hit({ title: " 新題 ", url: "https://new", year: "2020", matchScore: 99, source: "J-STAGE" }), ref);
    expect(patch).toEqual({
      title: " 新題 ",
      authors: [author("山田")],
      year: "2020",
      journal: "",
      volume: "",
      issue: "",
      pages: "",
      doi: "10.1/old",
      publisher: "P",
      url: "https://new",
    });
    const withAuthors = mergeHitFields(hit({ authors: [author("鈴木")] }), ref);
    expect(withAuthors.authors).toEqual([author("鈴木")]);
  });
});

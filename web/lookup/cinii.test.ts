import { describe, expect, it, vi } from "vitest";
import { mapCiniiItem, pickJsonLdValue, searchCinii } from "./cinii";
import { author, entry, titlePair } from "./fixtures/entries";
import { answerWith, fixtureText, json } from "./fixtures/fakeApi";

vi.mock("./apiFetch", () => ({ apiFetch: vi.fn() }));

describe("pickJsonLdValue", () => {
  it.each([
    { value: "宗教", text: "宗教" },
    { value: { "@value": "宗教" }, text: "宗教" },
    { value: { "@value": "", "@id": "https://x/1" }, text: "https://x/1" },
    { value: { "@value": 12 }, text: "" },
    { value: [{ "@language": "en", "@value": "Religion" }, { "@language": "ja", "@value": "宗教" }], text: "宗教" },
    { value: [{ "@language": "en", "@value": "Religion" }, { "@language": "ja-Kana", "@value": "シュウキョウ" }], text: "Religion" },
    { value: [["入れ子"], "外"], text: "入れ子" },
    { value: [], text: "" },
    { value: 2020, text: "" },
    { value: true, text: "" },
    { value: null, text: "" },
    { value: undefined, text: "" },
  ])("$value gives '$text'", ({ value, text }) => {
    expect(pickJsonLdValue(value)).toBe(text);
  });
});

describe("mapCiniiItem", () => {
  const ref = entry({ title: "近代日本の宗教", authors: [author("山田 太郎")], year: "2019" });

  it("maps creators, year, pages and DOI as the service gives them", () => {
    const hit = mapCiniiItem(
      {
        title: "近代日本の宗教",
        "dc:creator": "山田 太郎",
        "prism:publicationDate": "2019-04",
        "prism:startingPage": "12",
        "prism:endingPage": "30",
        "dc:identifier": [{ "@type": "doi", "@value": "10.1/abc" }],
        "@id": "https://cir.nii.ac.jp/crid/1",
      },
      ref,
    );
    expect(hit.authors).toEqual([{ familyName: "山田太郎", givenName: "", displayName: "山田 太郎" }]);
    expect(hit.year).toBe("2019");
    expect(hit.pages).toBe("12–30");
    expect(hit.doi).toBe("10.1/abc");
    expect(hit.url).toBe("https://cir.nii.ac.jp/crid/1");
    expect(hit.matchScore).toBe(100);
    expect(hit.matchReasons).toEqual(["タイトル完全一致", "著者一致", "発行年一致"]);
  });

  it.each([
    { name: "a date without a year from 1900 to 2099", item: { "prism:publicationDate": "1850-01" }, year: "" },
    { name: "a year inside a longer number", item: { "prism:publicationDate": "120193" }, year: "2019" },
    { name: "dc:date when the publication date is empty", item: { "prism:publicationDate": "", "dc:date": "2001-01-01" }, year: "2001" },
  ])("year from $name", ({ item, year }) => {
    expect(mapCiniiItem(item, ref).year).toBe(year);
  });

  it.each([
    { item: { "prism:pageRange": "5-9", "prism:startingPage": "5", "prism:endingPage": "9" }, pages: "5-9" },
    { item: { "prism:startingPage": "12" }, pages: "12" },
    { item: { "prism:endingPage": "30" }, pages: "" },
  ])("pages $pages", ({ item, pages }) => {
    expect(mapCiniiItem(item, ref).pages).toBe(pages);
  });

  it("takes no DOI from a single identifier object outside a list", () => {
    expect(mapCiniiItem({ "dc:identifier": { "@type": "DOI", "@value": "10.1/abc" } }, ref).doi).toBe("");
  });

  it("never matches an entry without authors or a creator that is empty in comparison form", () => {
    expect(mapCiniiItem({ title: "近代日本の宗教", "dc:creator": ["・"] }, ref).matchReasons).toEqual(["タイトル完全一致"]);
    const noAuthors = entry({ title: "近代日本の宗教" });
    expect(mapCiniiItem({ title: "近代日本の宗教", "dc:creator": "山田" }, noAuthors).matchReasons).toEqual(["タイトル完全一致"]);
  });
});

describe("searchCinii", () => {
  it("sends nothing without an application id", async () => {
    const paths = answerWith(() => json({ items: [] }));
    expect(await searchCinii(entry({ title: "近代日本の宗教" }), "   ")).toEqual([]);
    expect(paths).toEqual([]);
  });

  it("sends the trimmed id and the query in key order, the creator only when there is one", async () => {
    const paths = answerWith(() => json({ items: [] }));
    await searchCinii(entry({ title: "宗教 と国家", authors: [author("山田 太郎")] }), " my-id ");
    await searchCinii(entry({ title: "" }), "id");
    expect(paths).toEqual([
      "/api/cinii?appid=my-id&format=json&count=20&sortorder=4&title=%E5%AE%97%E6%95%99+%E3%81%A8%E5%9B%BD%E5%AE%B6&creator=%E5%B1%B1%E7%94%B0+%E5%A4%AA%E9%83%8E",
      "/api/cinii?appid=id&format=json&count=20&sortorder=4&title=",
    ]);
  });

  it("reads a realistic answer with mixed JSON-LD shapes", async () => {
    answerWith(() => ({ body: fixtureText("cinii-articles.json") }));
    const hits = await searchCinii(
      entry({ title: "近代日本の宗教政策", authors: [author("山田 太郎")], year: "2020" }),
      "id",
    );
    expect(hits.map((h) => h.title)).toEqual(["近代日本の宗教政策", "近代日本の宗教政策と国家"]);
    const [best, second] = hits;
    expect(best).toMatchObject({
      authors: [
        { familyName: "山田太郎", displayName: "山田 太郎" },
        { familyName: "鈴木花子", displayName: "鈴木　花子" },
      ],
      year: "2020",
      journal: "宗教研究",
      volume: "94",
      issue: "2",
      pages: "1–25",
      doi: "10.20716/rsjars.94.2_1",
      publisher: "日本宗教学会",
      url: "https://cir.nii.ac.jp/crid/1390001234567890123",
      matchScore: 100,
    });
    expect(second).toMatchObject({
      authors: [{ displayName: "Taro Yamada" }, { displayName: "山田 太郎" }],
      year: "2019",
      volume: "",
      pages: "45-67",
      doi: "",
      url: "https://cir.nii.ac.jp/crid/1390282679912345678",
      matchScore: 77,
      matchReasons: ["タイトル類似 84%", "著者一致"],
    });
  });

  it.each([
    { name: "an item scoring exactly 60 is returned", pair: titlePair(5, 4), kept: 1 },
    { name: "one scoring 59 is not", pair: titlePair(20, 15), kept: 0 },
  ])("$name", async ({ pair, kept }) => {
    answerWith(() => json({ items: [{ title: pair[1] }] }));
    expect(await searchCinii(entry({ title: pair[0] }), "id")).toHaveLength(kept);
  });

  it.each([
    { name: "no items list", body: { "@type": "channel" } },
    { name: "items that are no list", body: { items: { title: "近代日本の宗教" } } },
    { name: "a JSON list", body: [] },
  ])("gives no hits for $name", async ({ body }) => {
    answerWith(() => json(body));
    expect(await searchCinii(entry({ title: "近代日本の宗教" }), "id")).toEqual([]);
  });

  it.each([
    { answer: json({}, 403), error: "CiNii Researchへ接続できません" },
    { answer: { status: 502, body: "bad gateway" }, error: "CiNii Researchへ接続できません" },
    { answer: { body: "<html>" }, error: /JSON|Unexpected/ },
  ])("fails with $error", async ({ answer, error }) => {
    answerWith(() => answer);
    await expect(searchCinii(entry({ title: "x" }), "id")).rejects.toThrow(error);
  });
});

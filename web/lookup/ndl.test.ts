// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { author, entry, hit, titlePair } from "./fixtures/entries";
import { answerWith, fixtureText, xml } from "./fixtures/fakeApi";
import { allTagTexts, firstTagText, mapNdlItem, mergeNdlGroup, ndlShortTitle, ndlTitleForms, searchNdl } from "./ndl";

vi.mock("./apiFetch", () => ({ apiFetch: vi.fn() }));

function rss(...items: string[]): string {
  return `<?xml version="1.0"?><rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/"><channel><title>feed</title>${items
    .map((body) => `<item>${body}</item>`)
    .join("")}</channel></rss>`;
}

function item(body: string): Element {
  return new DOMParser().parseFromString(rss(body), "application/xml").getElementsByTagName("item")[0];
}

const emptyFeed = xml(rss());

describe("ndlShortTitle and the title forms", () => {
  it.each([
    { title: "近代日本の宗教（2）", forms: ["近代日本の宗教（2）", "近代日本の宗教"] },
    { title: "宗教と国家 — 明治期の事例", forms: ["宗教と国家 — 明治期の事例", "宗教と国家"] },
    { title: "宗教と国家－明治期 (3) ", forms: ["宗教と国家－明治期 (3)", "宗教と国家"] },
    { title: "研究 ： 序論", forms: ["研究 ： 序論", "研究"] },
    { title: "研究：序論", forms: ["研究：序論"] },
    { title: "Post-war Japan", forms: ["Post-war Japan"] },
    { title: "— 副題だけ", forms: ["— 副題だけ"] },
    { title: "   ", forms: [] },
  ])("$title", ({ title, forms }) => {
    expect(ndlTitleForms(title)).toEqual(forms);
  });

  it("keeps only the whole title in fast mode", () => {
    expect(ndlTitleForms("近代日本の宗教（2）", { fast: true })).toEqual(["近代日本の宗教（2）"]);
    expect(ndlShortTitle("Religion and the State (1)")).toBe("Religion and the State");
  });
});

describe("element readers", () => {
  it("match names as written, prefix included, and trim the texts", () => {
    const element = item(`<dc:title> 題 </dc:title><title>T</title><dc:creator> </dc:creator><dc:creator>A</dc:creator><creator>B</creator>`);
    expect(firstTagText(element, "title")).toBe("T");
    expect(firstTagText(element, "dc:title")).toBe("題");
    expect(firstTagText(element, "dc:date")).toBe("");
    expect(allTagTexts(element, "dc:creator")).toEqual(["A"]);
  });
});

describe("mapNdlItem", () => {
  const ref = entry({ title: "近代日本の宗教", authors: [author("山田 太郎")], year: "2020" });

  it("caps an exact match with author and year at 100", () => {
    const mapped = mapNdlItem(
      item(`<title>近代日本の宗教</title><dc:creator>山田, 太郎</dc:creator><dc:date>2020-04-01</dc:date>`),
      ref,
    );
    expect(mapped.authors).toEqual([{ familyName: "山田", givenName: "", displayName: "山田 太郎" }]);
    expect(mapped.matchScore).toBe(100);
    expect(mapped.matchReasons).toEqual(["タイトル完全一致", "著者一致", "発行年一致"]);
  });

  it("prefers dc:description, then description, and falls back to the first identifier for the link", () => {
    const fromDc = mapNdlItem(
      item(`<title>x</title><description>掲載誌：A 1 p.1-2</description><dc:description>掲載誌：B 2 p.3-4</dc:description>`),
      ref,
    );
    expect([fromDc.journal, fromDc.description]).toEqual(["B", "掲載誌：B 2 p.3-4"]);
    const fromPlain = mapNdlItem(
      item(`<title>x</title><dc:description> </dc:description><description>掲載誌：A 1 p.1-2</description><dc:identifier>ID1</dc:identifier>`),
      ref,
    );
    expect([fromPlain.journal, fromPlain.url]).toEqual(["A", "ID1"]);
  });

  it.each([
    { creator: "高橋, 誠, 1952-", display: "高橋 誠", family: "高橋" },
    { creator: "山田 太郎 1901-1980", display: "山田 太郎", family: "山田" },
    { creator: "佐藤, 一郎, 1940-2015 [著]", display: "佐藤 一郎", family: "佐藤" },
    { creator: "鈴木 花子 編", display: "鈴木 花子", family: "鈴木" },
    { creator: "Smith, John, 1950-", display: "Smith John", family: "Smith" },
    { creator: "伊藤, 博, -1990", display: "伊藤 博", family: "伊藤" },
    // Kept whole, as before.
    { creator: "山田, 太郎", display: "山田 太郎", family: "山田" },
    { creator: "鈴木、花子", display: "鈴木 花子", family: "鈴木" },
    { creator: "2020年問題研究会", display: "2020年問題研究会", family: "2020年問題研究会" },
    { creator: "編集委員会", display: "編集委員会", family: "編集委員会" },
  ])("reads the creator heading $creator as $display", ({ creator, display, family }) => {
    const mapped = mapNdlItem(item(`<title>x</title><dc:creator>${creator}</dc:creator>`), ref);
    expect(mapped.authors).toEqual([{ displayName: display, familyName: family, givenName: "" }]);
  });

  it.each([
    { name: "a year where the volume stands is no issue", date: "1971", description: "掲載誌：情報管理 1971 p.233-240", volume: "", issue: "" },
    { name: "nor is a volume mark of that year", date: "1971", description: "掲載誌：年報 vol.1971 p.1-9", volume: "", issue: "" },
    { name: "a number of another year stays", date: "1972", description: "掲載誌：情報管理 1971 p.233-240", volume: "", issue: "1971" },
    { name: "an issue beside a year stays", date: "2021", description: "掲載誌：社会学評論 / 日本社会学会 編 72 2021-12-31 p.234-250", volume: "", issue: "72" },
    { name: "an item without a date keeps the number", date: "", description: "掲載誌：情報管理 1971 p.233-240", volume: "", issue: "1971" },
    { name: "a running number after the editor is the issue", date: "2020", description: "掲載誌：地域研究 / 地域研究学会 編(通号 12) 2020 p.1-5", volume: "", issue: "12" },
    { name: "so it is after a spaced editor mark", date: "2020", description: "掲載誌：地域研究 / 地域研究学会 編 (通号 12) p.1-5", volume: "", issue: "12" },
    { name: "a serial after an issue keeps its form", date: "2020", description: "掲載誌：思想 5(通号 1165) p.8～25", volume: "", issue: "5（通号1165）" },
    { name: "so it does before the date", date: "2020", description: "掲載誌：週刊経済 12(通号 3456) 2020-02-01 p.10-15", volume: "", issue: "12（通号3456）" },
    { name: "a line the citation rule does not read keeps its volume mark and serial issue", date: "2020", description: "掲載誌：季刊地域 2020 第3巻 3(通号 41)号 p.5", volume: "3", issue: "3（通号41）" },
  ])("$name", ({ date, description, volume, issue }) => {
    const mapped = mapNdlItem(item(`<title>x</title><dc:date>${date}</dc:date><dc:description>${description}</dc:description>`), ref);
    expect([mapped.volume, mapped.issue]).toEqual([volume, issue]);
  });

  it.each([
    { name: "one name with its role", element: "山本一郎 著,", names: ["山本一郎"] },
    { name: "inverted headings with dates and a role", element: "高田, 浩二, 1961-,中川 里美 著,", names: ["高田 浩二", "中川 里美"] },
    { name: "names without a closing comma", element: "Ichirō Yamamoto,traduzione di Anna Rossi", names: ["Ichirō Yamamoto", "traduzione di Anna Rossi"] },
    { name: "nothing but commas", element: " , ,", names: [] },
  ])("takes the names from the RSS author element without dc:creator: $name", ({ element, names }) => {
    const mapped = mapNdlItem(item(`<title>x</title><author>${element}</author>`), ref);
    expect(mapped.authors.map((name) => name.displayName)).toEqual(names);
  });

  it("reads dc:creator before the RSS author element", () => {
    const mapped = mapNdlItem(item(`<title>x</title><author>山田太郎 著, 鈴木花子 訳,</author><dc:creator>山田, 太郎</dc:creator>`), ref);
    expect(mapped.authors.map((name) => name.displayName)).toEqual(["山田 太郎"]);
  });

  it("takes the year from dcterms:issued when dc:date is missing, and the publisher when no editor is named", () => {
    const mapped = mapNdlItem(item(`<title>x</title><dcterms:issued>令和2 (2020)</dcterms:issued><dc:publisher>有斐閣</dc:publisher>`), ref);
    expect([mapped.year, mapped.publisher]).toEqual(["2020", "有斐閣"]);
  });
});

describe("mergeNdlGroup", () => {
  it("starts from the most complete hit, fills its gaps and unites the reasons", () => {
    const sparse = hit({ title: "T", volume: "3", matchScore: 85, matchReasons: ["タイトル完全一致", "発行年一致"], description: "sparse" });
    const full = hit({
      title: "T",
      authors: [author("A")],
      journal: "J",
      pages: "1–2",
      matchScore: 70,
      matchReasons: ["タイトル完全一致", "著者一致"],
      description: "full",
    });
    const merged = mergeNdlGroup([sparse, full]);
    expect(merged).toMatchObject({
      authors: [author("A")],
      journal: "J",
      volume: "3",
      matchScore: 85,
      matchReasons: ["タイトル完全一致", "著者一致", "発行年一致"],
      description: "full",
    });
    expect(merged.authors).not.toBe(full.authors);
  });
});

describe("searchNdl", () => {
  const ref = entry({ title: "近代日本の宗教政策", authors: [author("山田 太郎")], year: "2020" });

  it("reads a realistic feed: merged titles, markup in descriptions, ordered by score then completeness", async () => {
    const paths = answerWith(() => xml(fixtureText("ndl-opensearch.xml")));
    const hits = await searchNdl(ref);
    expect(paths).toEqual(["/api/ndl?title=%E8%BF%91%E4%BB%A3%E6%97%A5%E6%9C%AC%E3%81%AE%E5%AE%97%E6%95%99%E6%94%BF%E7%AD%96&cnt=20"]);
    expect(hits.map((h) => h.title)).toEqual(["近代日本の宗教政策", "近代日本の宗教政策と思想", "近代日本の宗教政策の研究"]);
    expect(hits[0]).toMatchObject({
      authors: [
        { familyName: "山田", displayName: "山田 太郎" },
        { familyName: "鈴木", displayName: "鈴木 花子" },
      ],
      year: "2020",
      journal: "宗教研究",
      volume: "94",
      issue: "94",
      pages: "1–25",
      doi: "10.20716/rsjars.94.2_1",
      publisher: "日本宗教学会",
      url: "https://ndlsearch.ndl.go.jp/books/R000000004-I031234567",
      matchScore: 100,
      matchReasons: ["タイトル完全一致", "著者一致", "発行年一致"],
    });
    expect(hits[1]).toMatchObject({ journal: "思想", volume: "", issue: "5（通号1165）", pages: "8–25", matchScore: 72 });
    expect(hits[1].description).toBe("掲載誌：思想 5(通号 1165) p.8～25<特集> 近代");
    expect(hits[2]).toMatchObject({ journal: "社会学評論", issue: "72", pages: "234–250", matchScore: 72 });
  });

  it("reads older articles: headings without dates, no year as issue, the editor's running number, an open range", async () => {
    answerWith(() => xml(fixtureText("ndl-older-articles.xml")));
    const hits = await searchNdl(entry({ title: "情報検索の方法", authors: [author("高橋 誠")], year: "1971" }), { fast: true });
    expect(hits.map((h) => [h.title, h.authors.map((a) => a.displayName), h.journal, h.volume, h.issue, h.pages, h.publisher])).toEqual([
      ["情報検索の方法", ["高橋 誠", "山田 太郎"], "情報管理", "", "", "233–240", ""],
      ["情報検索の方法と課題", ["佐藤 一郎"], "情報学研究", "", "12", "57", "情報学研究会"],
    ]);
  });

  it("reads weekly articles: the journal before a running number, names only in the RSS author element", async () => {
    answerWith(() => xml(fixtureText("ndl-weekly-articles.xml")));
    const hits = await searchNdl(entry({ title: "地方経済の再生", authors: [author("高田 浩二")], year: "2020" }), { fast: true });
    expect(hits.map((h) => [h.title, h.authors.map((a) => a.displayName), h.journal, h.volume, h.issue, h.pages, h.publisher])).toEqual([
      ["地方経済の再生", ["高田 浩二"], "週刊経済展望", "", "12（通号3456）", "10–15", "経済展望社"],
      ["地方経済の再生と金融", ["高田 浩二", "中川 里美"], "地域金融研究", "", "41", "1–20", "地域金融学会"],
      ["地方経済の再生をめぐって", [], "週刊経済展望", "", "12（通号3460）", "20", ""],
    ]);
    expect(hits[1].matchReasons).toContain("著者一致");
  });

  it("sends nothing for a blank title", async () => {
    const paths = answerWith(() => emptyFeed);
    expect(await searchNdl(entry({ title: " \u3000" }))).toEqual([]);
    expect(paths).toEqual([]);
  });

  it("stops at the whole title when it yields items, however poor", async () => {
    const paths = answerWith(() => xml(rss("<title>無関係な本</title>")));
    expect(await searchNdl(entry({ title: "近代日本の宗教（2）" }))).toEqual([]);
    expect(paths).toHaveLength(1);
  });

  it("tries the short title, then the repository fall-back with the title's words", async () => {
    const paths = answerWith(() => emptyFeed);
    await searchNdl(entry({ title: "『近代』と「宗教」 a 国家論 の 試み 第二 部 (2)" }));
    expect(paths).toEqual([
      `/api/ndl?title=${encodeURIComponent("『近代』と「宗教」 a 国家論 の 試み 第二 部 (2)").replace(/%20/g, "+").replace(/\(/g, "%28").replace(/\)/g, "%29")}&cnt=20`,
      `/api/ndl?title=${encodeURIComponent("『近代』と「宗教」 a 国家論 の 試み 第二 部").replace(/%20/g, "+")}&cnt=20`,
      `/api/ndl?any=${encodeURIComponent("近代 宗教 国家論 試み 第二").replace(/%20/g, "+")}&dpid=irdb&cnt=30`,
    ]);
  });

  it.each([
    { title: "近代日本の宗教政策", words: "近代日本の宗教政策" },
    { title: "Religion and the State (1)", words: "Religion and the State" },
    { title: "A ( b )", words: "A ( b )" },
  ])("falls back with the words '$words' for $title", async ({ title, words }) => {
    const paths = answerWith(() => emptyFeed);
    await searchNdl(entry({ title }));
    expect(paths[paths.length - 1]).toBe(`/api/ndl?${new URLSearchParams([["any", words], ["dpid", "irdb"], ["cnt", "30"]])}`);
  });

  it("uses the fall-back's items and makes no fall-back in fast mode", async () => {
    const paths = answerWith((path) => (path.includes("dpid=irdb") ? xml(rss("<title>近代日本の宗教政策</title>")) : emptyFeed));
    expect(await searchNdl(ref)).toHaveLength(1);
    expect(paths).toHaveLength(2);
    paths.length = 0;
    expect(await searchNdl(ref, { fast: true })).toEqual([]);
    expect(paths).toHaveLength(1);
  });

  it.each([
    { name: "bad status", answer: { status: 500, body: "" } },
    { name: "malformed body", answer: xml("<rss><item></rss>") },
  ])("ignores a fall-back answer with a $name", async ({ answer }) => {
    answerWith((path) => (path.includes("dpid=irdb") ? answer : emptyFeed));
    await expect(searchNdl(ref)).resolves.toEqual([]);
  });

  it("passes a failure of the fetch wrapper through, also in the fall-back", async () => {
    const broken = new Error("bridge closed");
    answerWith((path) => (path.includes("dpid=irdb") ? broken : emptyFeed));
    await expect(searchNdl(ref)).rejects.toBe(broken);
  });

  it.each([
    { answer: { status: 503, body: "" }, error: "国立国会図書館の文献検索へ接続できません" },
    { answer: xml("<rss><channel><item><title>a</item></channel></rss>"), error: "国立国会図書館の検索結果を解析できません" },
  ])("fails with $error", async ({ answer, error }) => {
    answerWith(() => answer);
    await expect(searchNdl(ref)).rejects.toThrow(error);
  });

  it.each([
    { name: "a merged hit scoring exactly 60 is kept", pair: titlePair(18, 10), kept: 1 },
    { name: "one scoring 59 is dropped", pair: titlePair(26, 14), kept: 0 },
  ])("$name", async ({ pair, kept }) => {
    answerWith(() => xml(rss(`<title>${pair[1]}</title><dc:creator>山田 太郎</dc:creator>`)));
    expect(await searchNdl(entry({ title: pair[0], authors: [author("山田 太郎")] }), { fast: true })).toHaveLength(kept);
  });

  it("returns at most six hits", async () => {
    const items = Array.from({ length: 8 }, (_, i) => `<title>近代日本の宗教政策 ${"あいうえおかきく"[i]}</title>`);
    answerWith(() => xml(rss(...items)));
    expect(await searchNdl(ref, { fast: true })).toHaveLength(6);
  });
});

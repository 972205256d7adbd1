// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { author, entry, titlePair } from "./fixtures/entries";
import { answerWith, fixtureText, xml } from "./fixtures/fakeApi";
import { fetchJstageEntries, jstageTitleForms, mapJstageEntry, searchJstage, xmlFieldText } from "./jstage";

vi.mock("./apiFetch", () => ({ apiFetch: vi.fn() }));

function feed(...entries: string[]): string {
  return `<?xml version="1.0"?><feed xmlns="http://www.w3.org/2005/Atom" xmlns:prism="http://prismstandard.org/namespaces/basic/2.0/">${entries
    .map((body) => `<entry>${body}</entry>`)
    .join("")}</feed>`;
}

function jaTitle(title: string, extra = ""): string {
  return `<article_title><ja>${title}</ja></article_title>${extra}`;
}

function firstEntry(body: string): Element {
  return new DOMParser().parseFromString(feed(body), "application/xml").getElementsByTagName("entry")[0];
}

describe("jstageTitleForms", () => {
  it.each([
    { title: " 近代日本の宗教政策：明治期を中心に ", fast: false, forms: ["近代日本の宗教政策：明治期を中心に", "近代日本の宗教政策"] },
    { title: "近代日本の宗教政策：明治期を中心に", fast: true, forms: ["近代日本の宗教政策：明治期を中心に"] },
    { title: "宗教史: 序論と課題の整理", fast: false, forms: ["宗教史: 序論と課題の整理"] },
    { title: "近代日本の宗教—明治期の事例", fast: false, forms: ["近代日本の宗教—明治期の事例"] },
    { title: "近代日本の宗教 —— 明治期の事例", fast: false, forms: ["近代日本の宗教 —— 明治期の事例", "近代日本の宗教"] },
    { title: "近代日本の宗教──明治期", fast: false, forms: ["近代日本の宗教──明治期", "近代日本の宗教"] },
    { title: "宗教と国家", fast: false, forms: [] },
  ])("$title (fast: $fast)", ({ title, fast, forms }) => {
    expect(jstageTitleForms(title, { fast })).toEqual(forms);
  });
});

describe("xmlFieldText", () => {
  it("finds elements by local name and parent chain whatever the prefix, first in document order", () => {
    const element = firstEntry(
      `<x:volume xmlns:x="urn:x"> 7 </x:volume><prism:volume>8</prism:volume><material_title><en>E</en></material_title><ja>stray</ja>`,
    );
    expect(xmlFieldText(element, "volume")).toBe("7");
    expect(xmlFieldText(element, "material_title > en")).toBe("E");
    expect(xmlFieldText(element, "material_title > ja")).toBe("");
    expect(xmlFieldText(element, "Volume")).toBe("");
  });
});

describe("mapJstageEntry", () => {
  it("takes an English-only title, drops English-only authors and joins pages with an en dash", () => {
    const hit = mapJstageEntry(
      firstEntry(
        `<article_title><en>Religion</en></article_title><author><en><name>Taro Yamada</name></en></author>` +
          `<prism:startingPage>5</prism:startingPage><prism:endingPage>17</prism:endingPage><id>https://j/1</id>`,
      ),
      entry({ title: "Religion" }),
    );
    expect(hit).toMatchObject({ title: "Religion", authors: [], pages: "5–17", url: "https://j/1", publisher: "" });
  });

  it.each([
    { name: "山田 太郎:訳", display: "山田 太郎", family: "山田太郎" },
    { name: "山田 太郎：訳", display: "山田 太郎", family: "山田太郎" },
    { name: "山田 太郎 訳", display: "山田 太郎", family: "山田太郎" },
    { name: "山田 太郎（訳）", display: "山田 太郎", family: "山田太郎" },
    { name: "山田太郎 (編)", display: "山田太郎", family: "山田太郎" },
    { name: "山田太郎編", display: "山田太郎", family: "山田太郎" },
    { name: "山田 太郎監訳", display: "山田 太郎", family: "山田太郎" },
    { name: "John Smith, transl.", display: "John Smith", family: "JohnSmith" },
    { name: "John Smith (ed.)", display: "John Smith", family: "JohnSmith" },
    { name: "John Smith (Eds.)", display: "John Smith", family: "JohnSmith" },
    // Read whole, as before: no role mark at the end.
    { name: "山田 太郎", display: "山田 太郎", family: "山田太郎" },
    { name: "訳山 太郎", display: "訳山 太郎", family: "訳山太郎" },
    { name: "Edward Smith", display: "Edward Smith", family: "EdwardSmith" },
  ])("reads the author $name as $display", ({ name, display, family }) => {
    const hit = mapJstageEntry(firstEntry(`<author><ja><name>${name}</name></ja></author>`), entry());
    expect(hit.authors).toEqual([{ displayName: display, familyName: family, givenName: "" }]);
  });

  it("drops a name that is nothing but a role mark", () => {
    const hit = mapJstageEntry(firstEntry(`<author><ja><name>（訳）</name><name>山田 太郎</name></ja></author>`), entry());
    expect(hit.authors.map((a) => a.displayName)).toEqual(["山田 太郎"]);
  });

  it.each([
    { number: "0", issue: "" },
    { number: "00", issue: "" },
    { number: "2", issue: "2" },
    { number: "10", issue: "10" },
    { number: "0-1", issue: "0-1" },
  ])("reads the issue number $number as '$issue'", ({ number, issue }) => {
    expect(mapJstageEntry(firstEntry(`<prism:number>${number}</prism:number>`), entry()).issue).toBe(issue);
  });

  it("reads a translated article: no issue, names without their role marks", () => {
    const [element] = new DOMParser().parseFromString(fixtureText("jstage-translation.xml"), "application/xml").getElementsByTagName("entry");
    const hit = mapJstageEntry(element, entry({ title: "宗教と近代国家（翻訳）", authors: [author("伊藤 健二")] }));
    expect(hit).toMatchObject({
      authors: [
        { displayName: "アンナ・マリア シュナイダー", familyName: "アンナ・マリアシュナイダー" },
        { displayName: "伊藤 健二", familyName: "伊藤健二" },
        { displayName: "佐々木 明", familyName: "佐々木明" },
      ],
      volume: "12",
      issue: "",
      pages: "33–58",
      matchReasons: ["タイトル完全一致", "著者一致"],
    });
  });

  it("falls back to the entry's title element and gives a starting page alone", () => {
    const hit = mapJstageEntry(firstEntry(`<title>題名</title><prism:startingPage>33</prism:startingPage>`), entry());
    expect(hit.title).toBe("題名");
    expect(hit.pages).toBe("33");
  });
});

describe("searchJstage", () => {
  const ref = entry({ title: "近代日本の宗教政策", authors: [author("山田 太郎")], year: "2020" });

  it("reads a realistic feed: sorted, a repeated DOI dropped, weak entries left out", async () => {
    const paths = answerWith(() => xml(fixtureText("jstage-search.xml")));
    const hits = await searchJstage(ref);
    expect(paths).toEqual([
      "/api/jstage?service=3&system=1&article=%E8%BF%91%E4%BB%A3%E6%97%A5%E6%9C%AC%E3%81%AE%E5%AE%97%E6%95%99%E6%94%BF%E7%AD%96&count=20&author=%E5%B1%B1%E7%94%B0+%E5%A4%AA%E9%83%8E",
    ]);
    expect(hits).toHaveLength(2);
    expect(hits[0]).toMatchObject({
      title: "近代日本の宗教政策",
      authors: [
        { familyName: "山田太郎", givenName: "", displayName: "山田 太郎" },
        { familyName: "鈴木花子", givenName: "", displayName: "鈴木 花子" },
      ],
      year: "2020",
      journal: "宗教研究",
      volume: "94",
      issue: "2",
      pages: "5–17",
      doi: "10.4567/jjrs.94.1",
      url: "https://www.jstage.jst.go.jp/article/jjrs/94/2/94_1/_article/-char/ja",
      matchScore: 100,
    });
    expect(hits[1]).toMatchObject({ title: "近代日本の宗教政策と地域社会", matchScore: 61, matchReasons: ["タイトル類似 76%"] });
  });

  it("keeps one of two DOI-less entries with the same link", async () => {
    answerWith(() => xml(feed(jaTitle("近代日本の宗教政策", "<id>https://j/1</id>"), jaTitle("近代日本の宗教政策", "<id>https://j/1</id>"))));
    expect(await searchJstage(ref)).toHaveLength(1);
  });

  it("sends nothing for a title shorter than six code units and succeeds", async () => {
    const paths = answerWith(() => xml(feed()));
    expect(await searchJstage(entry({ title: "宗教と国家" }))).toEqual([]);
    expect(paths).toEqual([]);
  });

  it("stops after the whole title when it gives a usable hit", async () => {
    const paths = answerWith(() => xml(feed(jaTitle("近代日本の宗教政策：明治期を中心に"))));
    await searchJstage(entry({ title: "近代日本の宗教政策：明治期を中心に" }));
    expect(paths).toHaveLength(1);
  });

  it("searches the cut title next and scores its hits against the whole title", async () => {
    const paths = answerWith((path) =>
      path.includes(encodeURIComponent("：")) ? xml(feed()) : xml(feed(jaTitle("近代日本の宗教政策"))),
    );
    const hits = await searchJstage(entry({ title: "近代日本の宗教政策：明治期を中心に" }));
    expect(paths).toHaveLength(2);
    // 9 of the whole title's 16 code units: similarity 16/23, not the 1 of the cut title.
    expect(hits).toEqual([expect.objectContaining({ title: "近代日本の宗教政策", matchScore: 56 })]);
  });

  it.each([
    { name: "a hit scoring exactly 50 is returned", pair: titlePair(9, 6), kept: 1 },
    { name: "one scoring 49 is not", pair: titlePair(14, 9), kept: 0 },
  ])("$name", async ({ pair, kept }) => {
    answerWith(() => xml(feed(jaTitle(pair[1]))));
    expect(await searchJstage(entry({ title: pair[0] }), { fast: true })).toHaveLength(kept);
  });

  it("fails the whole search when the second title form fails", async () => {
    let calls = 0;
    answerWith(() => (++calls === 1 ? xml(feed()) : { status: 503, body: "busy" }));
    await expect(searchJstage(entry({ title: "近代日本の宗教政策：明治期を中心に" }))).rejects.toThrow("J-STAGEへ接続できません");
  });
});

describe("fetchJstageEntries", () => {
  it("returns the entries of a feed, none for a feed without entries", async () => {
    answerWith(() => xml(feed(jaTitle("一"), jaTitle("二"))));
    expect(await fetchJstageEntries("近代日本の宗教", "")).toHaveLength(2);
    answerWith(() => xml(feed()));
    expect(await fetchJstageEntries("近代日本の宗教", "")).toEqual([]);
  });

  it.each([
    { answer: { status: 500, body: "" }, error: "J-STAGEへ接続できません" },
    { answer: xml("<feed><entry></feed>"), error: "J-STAGEの応答を読み取れません" },
    { answer: xml(""), error: "J-STAGEの応答を読み取れません" },
  ])("fails with $error", async ({ answer, error }) => {
    answerWith(() => answer);
    await expect(fetchJstageEntries("近代日本の宗教", "")).rejects.toThrow(error);
  });
});

import { describe, expect, it, vi } from "vitest";
import { crossrefQueryPath, mapCrossrefWork, searchCrossref } from "./crossref";
import { author, entry, titlePair } from "./fixtures/entries";
import { answerWith, fixtureText, json } from "./fixtures/fakeApi";

vi.mock("./apiFetch", () => ({ apiFetch: vi.fn() }));

const selectFields =
  "select=DOI%2Ctitle%2Cauthor%2Cpublished%2Cpublished-print%2Cpublished-online%2Cissued%2Ccontainer-title%2Cvolume%2Cissue%2Cpage%2Cpublisher%2CURL";


describe("crossrefQueryPath", () => {
  it.each([
    {
      name: "Japanese title, family name and contact address, in key order",
      ref: entry({ title: "近代 日本", authors: [author("山田 太郎", "山田", "太郎")] }),
      mailto: "me@example.jp",
      path: `/api/crossref?query.title=%E8%BF%91%E4%BB%A3+%E6%97%A5%E6%9C%AC&rows=20&${selectFields}&query.author=%E5%B1%B1%E7%94%B0&mailto=me%40example.jp`,
    },
    {
      name: "display name stands in for an empty family name",
      ref: entry({ title: "A*b-c.d_e~f", authors: [author("World Bank")] }),
      mailto: "",
      path: `/api/crossref?query.title=A*b-c.d_e%7Ef&rows=20&${selectFields}&query.author=World+Bank`,
    },
    {
      name: "no authors, empty title, contact address kept untrimmed",
      ref: entry({ title: "" }),
      mailto: " a@b ",
      path: `/api/crossref?query.title=&rows=20&${selectFields}&mailto=+a%40b+`,
    },
  ])("$name", ({ ref, mailto, path }) => {
    expect(crossrefQueryPath(ref, mailto)).toBe(path);
  });
});

describe("mapCrossrefWork", () => {
  const ref = entry({
    title: "近代日本の宗教",
    authors: [author("山田 太郎", "山田", "太郎")],
    year: "2020",
    journal: "宗教研究",
  });

  it("scores a work agreeing on everything 100 with all four reasons in order", () => {
    const hit = mapCrossrefWork(
      {
        title: ["近代日本の宗教"],
        author: [{ family: "山田", given: "太郎" }],
        published: { "date-parts": [[2020, 4, 1]] },
        "container-title": ["宗教研究"],
        volume: "94",
        issue: "2",
        page: "1-20",
        DOI: "10.1/x",
        publisher: "日本宗教学会",
        URL: "https://doi.org/10.1/x",
      },
      ref,
    );
    expect(hit).toEqual({
      title: "近代日本の宗教",
      authors: [{ familyName: "山田", givenName: "太郎", displayName: "山田 太郎" }],
      year: "2020",
      journal: "宗教研究",
      volume: "94",
      issue: "2",
      pages: "1-20",
      doi: "10.1/x",
      publisher: "日本宗教学会",
      url: "https://doi.org/10.1/x",
      matchScore: 100,
      matchReasons: ["タイトル完全一致", "著者一致", "発行年一致", "誌名一致"],
    });
  });

  it.each([
    { name: "a person", person: { family: "山田", given: "太郎" }, author: { familyName: "山田", givenName: "太郎", displayName: "山田 太郎" } },
    { name: "a family name alone", person: { family: "Dubois Leclerc" }, author: { familyName: "Dubois Leclerc", givenName: "", displayName: "Dubois Leclerc" } },
    { name: "a given name alone", person: { given: "World Bank Group" }, author: { familyName: "", givenName: "World Bank Group", displayName: "World Bank Group" } },
    { name: "an organisation", person: { name: "日本宗教学会" }, author: { familyName: "日本宗教学会", givenName: "", displayName: "日本宗教学会" } },
    { name: "a person with a name too", person: { family: "山田", given: "太郎", name: "山田太郎研究室" }, author: { familyName: "山田", givenName: "太郎", displayName: "山田 太郎" } },
    { name: "no name at all", person: { sequence: "additional", affiliation: [] }, author: undefined },
    { name: "blank names", person: { family: " ", given: "", name: "" }, author: undefined },
  ])("reads $name as an author", ({ person, author: expected }) => {
    const hit = mapCrossrefWork({ title: ["近代日本の宗教"], author: [person] }, ref);
    expect(hit.authors).toEqual(expected === undefined ? [] : [expected]);
  });

  it("matches an organisation author by its name; a work without dates has no year", () => {
    const hit = mapCrossrefWork({ title: ["近代日本の宗教"], author: [{ name: "日本宗教学会" }] }, { ...ref, authors: [author("日本宗教学会")] });
    expect(hit.year).toBe("");
    expect(hit.matchReasons).toEqual(["タイトル完全一致", "著者一致"]);
    expect(hit.matchScore).toBe(85);
  });

  it.each([
    { name: "published first", work: { published: { "date-parts": [[2020]] }, "published-print": { "date-parts": [[2019]] } }, year: "2020" },
    { name: "then published-print", work: { "published-print": { "date-parts": [[2019, 3]] }, "published-online": { "date-parts": [[2018]] }, issued: { "date-parts": [[2017]] } }, year: "2019" },
    { name: "then published-online", work: { "published-online": { "date-parts": [[2018]] }, issued: { "date-parts": [[2017]] } }, year: "2018" },
    { name: "then issued", work: { issued: { "date-parts": [[2017]] } }, year: "2017" },
    { name: "past a published without a year", work: { published: { "date-parts": [[null]] }, issued: { "date-parts": [[2017]] } }, year: "2017" },
    { name: "past a year of 0", work: { published: { "date-parts": [[0]] }, "published-print": { "date-parts": [[2016]] } }, year: "2016" },
    { name: "none at all", work: { created: { "date-parts": [[2024]] } }, year: "" },
  ])("takes the year from $name", ({ work, year }) => {
    expect(mapCrossrefWork(work, ref).year).toBe(year);
  });

  it("uses the display name on both sides when family names are missing", () => {
    const hit = mapCrossrefWork(
      { title: ["x"], author: [{ given: "World Bank Group" }] },
      entry({ title: "y", authors: [author("World Bank")] }),
    );
    expect(hit.authors[0].displayName).toBe("World Bank Group");
    expect(hit.matchReasons).toEqual(["著者一致"]);
  });

  it("reads a year of 0 as missing and a title-less work as an empty title", () => {
    const hit = mapCrossrefWork({ published: { "date-parts": [[0]] } }, ref);
    expect(hit.year).toBe("");
    expect(hit.title).toBe("");
  });
});

describe("searchCrossref", () => {
  it("looks an entry with a DOI up by its DOI only and keeps the work with that DOI whatever its score", async () => {
    const paths = answerWith(() =>
      json({ status: "ok", message: { DOI: "10.1000/abc(1)", title: ["Something else entirely"] } }),
    );
    const ref = entry({ doi: "https://doi.org/10.1000/ABC(1)", title: "近代日本の宗教", authors: [author("山田")] });
    const hits = await searchCrossref(ref, "me@example.jp");
    expect(paths).toEqual(["/api/crossref?doi=https%3A%2F%2Fdoi.org%2F10.1000%2FABC(1)"]);
    expect(hits.map((h) => h.doi)).toEqual(["10.1000/abc(1)"]);
    expect(hits[0].matchScore).toBeLessThan(60);
  });

  it("returns nothing, without failing, when the work answered for a DOI carries another DOI", async () => {
    answerWith(() => json({ message: { DOI: "10.1000/other", title: ["近代日本の宗教"] } }));
    await expect(searchCrossref(entry({ doi: "10.1000/abc", title: "近代日本の宗教" }))).resolves.toEqual([]);
  });

  it("sorts a realistic answer, drops works below 60 and keeps odd shapes readable", async () => {
    answerWith(() => ({ body: fixtureText("crossref-works.json") }));
    const hits = await searchCrossref(
      entry({
        title: "Religion and the State in Modern Japan",
        authors: [author("Tanaka Hiroshi", "Tanaka", "Hiroshi")],
        year: "2021",
        journal: "Japanese Journal of Religious Studies",
      }),
    );
    expect(hits.map((h) => h.doi)).toEqual(["10.1234/jjrs.48.1.2021.1-25", "10.1234/jjrs.2019.77", "10.1234/report.7"]);
    expect(hits[0].matchScore).toBe(100);
    expect(hits[1].year).toBe("2019");
    const report = hits[2];
    expect(report.volume).toBe("12");
    expect(report.authors).toEqual([
      { familyName: "Council on Religion and the State", givenName: "", displayName: "Council on Religion and the State" },
    ]);
    expect(report.matchReasons).toEqual(["タイトル類似 91%"]);
  });

  it("reads older deposits: years from the other dates, organisations named, nameless contributors left out", async () => {
    answerWith(() => ({ body: fixtureText("crossref-older-deposits.json") }));
    const hits = await searchCrossref(entry({ title: "Family and Community in Rural Japan", journal: "Journal of Rural Studies" }));
    expect(hits.map((h) => [h.doi, h.year])).toEqual([
      ["10.5555/soc.1998.3", "1998"],
      ["10.5555/soc.1985.7", "1985"],
      ["10.5555/soc.1979.2", "1979"],
      ["10.5555/soc.2001.1", "2001"],
    ]);
    expect(hits[0].authors.map((a) => [a.familyName, a.givenName, a.displayName])).toEqual([
      ["Rural Sociology Study Group", "", "Rural Sociology Study Group"],
      ["Dubois Leclerc", "Claire", "Dubois Leclerc Claire"],
    ]);
  });

  it.each([
    { name: "a work scoring exactly 60 passes", pair: titlePair(11, 9), kept: 1 },
    { name: "a work scoring 59 does not", pair: titlePair(15, 12), kept: 0 },
  ])("$name", async ({ pair, kept }) => {
    answerWith(() => json({ message: { items: [{ title: [pair[1]] }] } }));
    const hits = await searchCrossref(entry({ title: pair[0] }));
    expect(hits).toHaveLength(kept);
  });

  it("returns at most five works", async () => {
    const items = Array.from({ length: 8 }, (_, i) => ({ title: ["近代日本の宗教"], DOI: `10.1/${i}` }));
    answerWith(() => json({ message: { items } }));
    expect(await searchCrossref(entry({ title: "近代日本の宗教" }))).toHaveLength(5);
  });

  it.each([
    { name: "rate limit", answer: json({ message: "slow down" }, 429), error: "Crossrefの利用制限に達しました。しばらく待ってから再試行してください" },
    { name: "not found", answer: json({}, 404), error: "Crossrefへ接続できません" },
    { name: "proxy failure", answer: { status: 502, body: "timed out" }, error: "Crossrefへ接続できません" },
    { name: "body not JSON", answer: { body: "<html>" }, error: /JSON|Unexpected/ },
    { name: "JSON without message", answer: json({ status: "ok" }), error: /./ },
    { name: "message of the wrong shape", answer: json({ message: "ok" }), error: /./ },
  ])("fails on $name", async ({ answer, error }) => {
    answerWith(() => answer);
    await expect(searchCrossref(entry({ title: "近代日本の宗教" }))).rejects.toThrow(error);
  });

  it("passes a failure of the fetch wrapper through unchanged", async () => {
    const broken = new Error("bridge closed");
    answerWith(() => broken);
    await expect(searchCrossref(entry({ title: "x" }))).rejects.toBe(broken);
  });
});

import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { apiFetch } from "../lookup/apiFetch";
import type { PageMeta } from "../store/types";
import { importFromUrl } from "./importFromUrl";

vi.mock("../lookup/apiFetch", () => ({ apiFetch: vi.fn() }));

type Answer = { status: number; body: unknown } | Error;
let requested: string[] = [];

/** Routes each look-up by its path prefix; anything unrouted answers 404. */
function route(answers: Record<string, Answer>) {
  vi.mocked(apiFetch).mockImplementation(async (input) => {
    const path = String(input);
    requested.push(path);
    const prefix = Object.keys(answers).find((key) => path.startsWith(key));
    const answer = prefix === undefined ? { status: 404, body: "not found" } : answers[prefix];
    if (answer instanceof Error) throw answer;
    const text = typeof answer.body === "string" ? answer.body : JSON.stringify(answer.body);
    return new Response(text, { status: answer.status });
  });
}

function pageMeta(fields: Partial<PageMeta>): Answer {
  const empty: PageMeta = {
    authors: [],
    documentType: "Web記事",
    doi: "",
    issue: "",
    journal: "",
    language: "",
    pages: "",
    publisher: "",
    title: "",
    url: "",
    volume: "",
    year: "",
  };
  return { status: 200, body: { ...empty, ...fields } };
}

const ok = (body: unknown): Answer => ({ status: 200, body });
const ciniiRecord = JSON.parse(readFileSync(join(import.meta.dirname, "fixtures/cinii-record.json"), "utf8"));

beforeEach(() => {
  requested = [];
  route({});
});

describe("DOI links", () => {
  it.each([
    "https://doi.org/10.1000/abc",
    "http://www.doi.org/10.1000/abc",
    "https://doi.org/10.1000%2Fabc",
    "https://DOI.org/10.1000/abc?download=1#top",
  ])("%s is looked up in Crossref by its DOI", async (url) => {
    await importFromUrl(url);
    expect(requested[0]).toBe("/api/crossref?doi=10.1000%2Fabc");
  });

  it("maps a Crossref work: its own name split kept, numbers as text, pages unchanged, type and language read", async () => {
    route({
      "/api/crossref": ok({
        status: "ok",
        message: {
          title: ["近代日本の宗教政策", "second"],
          author: [
            { family: "山田", given: "太郎" },
            { family: "Dubois Leclerc", given: "Claire" },
            { name: "宗教学会" },
            { sequence: "additional", affiliation: [] },
          ],
          published: { "date-parts": [[2019, 4, 1], [2020]] },
          "container-title": ["宗教論集"],
          volume: 12,
          issue: "3",
          page: "101-120",
          DOI: "10.1000/ABC",
          publisher: "宗教学会",
          URL: "https://doi.org/10.1000/abc",
          type: "book-chapter",
          language: "ja",
        },
      }),
    });
    expect(await importFromUrl("https://doi.org/10.1000/abc")).toEqual({
      url: "https://doi.org/10.1000/abc",
      reconciliationStatus: "matched",
      reconciliationSource: "DOI",
      status: "confirmed",
      title: "近代日本の宗教政策",
      authors: [
        { familyName: "山田", givenName: "太郎", displayName: "山田 太郎" },
        { familyName: "Dubois Leclerc", givenName: "Claire", displayName: "Dubois Leclerc Claire" },
        { familyName: "宗教学会", givenName: "", displayName: "宗教学会" },
      ],
      year: "2019",
      journal: "宗教論集",
      volume: "12",
      issue: "3",
      pages: "101-120",
      publisher: "宗教学会",
      doi: "10.1000/ABC",
      documentType: "書籍所収論文",
      language: "日本語",
    });
    expect(requested).toHaveLength(1);
  });

  it.each([
    { type: "journal-article", documentType: "雑誌論文" },
    { type: "proceedings-article", documentType: "書籍所収論文" },
    { type: "edited-book", documentType: "書籍" },
    { type: "monograph", documentType: "書籍" },
    { type: "reference-book", documentType: "書籍" },
    { type: "report-component", documentType: "報告書" },
    { type: "posted-content", documentType: "雑誌論文" },
    { type: undefined, documentType: "雑誌論文" },
  ])("Crossref type $type gives $documentType", async ({ type, documentType }) => {
    route({ "/api/crossref": ok({ message: { type } }) });
    const result = await importFromUrl("https://doi.org/10.1000/abc");
    expect(result.documentType).toBe(documentType);
    // The DOI from the link stands in for the work's own, so a title would make it complete.
    expect(result).toMatchObject({ doi: "10.1000/abc", title: "abc", reconciliationStatus: "matched" });
  });

  it("reads the page behind the link when Crossref has no record, keeping the label DOI", async () => {
    route({ "/api/page-meta": pageMeta({ title: "宗教と国家", url: "https://publisher.example/article/7", year: "2021" }) });
    const result = await importFromUrl("https://doi.org/10.1000/abc");
    expect(requested).toEqual(["/api/crossref?doi=10.1000%2Fabc", "/api/page-meta?url=https%3A%2F%2Fdoi.org%2F10.1000%2Fabc"]);
    expect(result).toMatchObject({
      url: "https://publisher.example/article/7",
      reconciliationSource: "DOI",
      reconciliationStatus: "matched",
      doi: "10.1000/abc",
      documentType: "Web記事",
    });
  });

  it("prefers the page's DOI and removes a resolver prefix from it", async () => {
    route({ "/api/page-meta": pageMeta({ title: "t", doi: "HTTPS://DX.DOI.ORG/10.1000/Page" }) });
    expect((await importFromUrl("https://doi.org/10.1000/abc")).doi).toBe("10.1000/Page");
  });

  it("still gives the DOI and a title from its last segment when every look-up fails, but no verdict", async () => {
    route({ "/api/crossref": { status: 502, body: "timeout" }, "/api/page-meta": { status: 502, body: "timeout" } });
    expect(await importFromUrl("https://doi.org/10.1000/modern-japan_religion")).toEqual({
      url: "https://doi.org/10.1000/modern-japan_religion",
      reconciliationStatus: "candidate",
      reconciliationSource: "DOI",
      status: "unconfirmed",
      title: "modern japan religion",
      doi: "10.1000/modern-japan_religion",
    });
  });

  it.each(["https://doi.org/", "https://dx.doi.org/10.1000/abc", "https://doi.org.example.com/10.1000/abc"])(
    "%s is no DOI link",
    async (url) => {
      const result = await importFromUrl(url);
      expect(requested[0]).toBe(`/api/page-meta?url=${encodeURIComponent(url)}`);
      expect(result.reconciliationSource).toBe("URL");
    },
  );
});

describe("CiNii Research records", () => {
  it.each([
    "https://cir.nii.ac.jp/crid/1390001234567890123",
    "https://cir.nii.ac.jp/crid/1390001234567890123.json",
    "http://cir.nii.ac.jp/crid/1390001234567890123?lang=en",
    "https://cir.nii.ac.jp/crid/1390001234567890123#references",
  ])("%s is fetched as a record", async (url) => {
    route({ "/api/cinii-record": ok(ciniiRecord) });
    const result = await importFromUrl(url);
    expect(requested).toEqual(["/api/cinii-record?crid=1390001234567890123"]);
    expect(result).toEqual({
      url,
      reconciliationStatus: "matched",
      reconciliationSource: "CiNii URL",
      status: "confirmed",
      title: "近代日本の宗教政策",
      authors: [
        { familyName: "山田", givenName: "太郎", displayName: "山田 太郎" },
        { familyName: "日本宗教学会編集委員会", givenName: "", displayName: "日本宗教学会編集委員会" },
      ],
      year: "2020",
      journal: "宗教研究",
      volume: "94",
      issue: "2",
      pages: "1-25",
      publisher: "日本宗教学会",
      doi: "10.20716/rsjars.94.2_1",
      documentType: "雑誌論文",
    });
  });

  it("reads names written family name, comma, given name and the record's language", async () => {
    const record = JSON.parse(readFileSync(join(import.meta.dirname, "fixtures/cinii-record-translated.json"), "utf8"));
    route({ "/api/cinii-record": ok(record) });
    expect(await importFromUrl("https://cir.nii.ac.jp/crid/1390005555555555555")).toMatchObject({
      authors: [
        { familyName: "佐藤", givenName: "健一", displayName: "佐藤 健一" },
        { familyName: "Schneider", givenName: "Anna Maria", displayName: "Schneider Anna Maria" },
        { familyName: "van der Berg", givenName: "Pieter", displayName: "Pieter van der Berg" },
        { familyName: "鈴木", givenName: "花子", displayName: "鈴木 花子" },
      ],
      pages: "1-20",
      language: "日本語",
    });
  });

  it("reads a sparse record: no title, a single creator, equal pages, dates elsewhere", async () => {
    route({
      "/api/cinii-record": ok({
        "@type": ["Book", "Item"],
        creator: { "dc:creator": "佐藤 一郎" },
        publication: { "prism:startingPage": 12, "prism:endingPage": "12", "prism:volume": 3 },
        "dcterms:issued": "",
        "dc:date": "2018年",
        "dc:publisher": { "@value": "有斐閣" },
      }),
    });
    expect(await importFromUrl("https://cir.nii.ac.jp/crid/42?q=")).toEqual({
      url: "https://cir.nii.ac.jp/crid/42?q=",
      reconciliationStatus: "candidate",
      reconciliationSource: "CiNii URL",
      status: "unconfirmed",
      authors: [{ familyName: "佐藤", givenName: "一郎", displayName: "佐藤 一郎" }],
      year: "2018",
      volume: "3",
      pages: "12",
      publisher: "有斐閣",
      documentType: "書籍",
    });
  });

  it.each([
    { type: "Article", resourceType: "departmental bulletin paper", documentType: "雑誌論文" },
    { type: "Product", resourceType: "book part", documentType: "書籍" },
    { type: "BookPart", resourceType: "", documentType: "書籍所収論文" },
    { type: "Product", resourceType: "図書の一部としての論文", documentType: "書籍所収論文" },
    { type: "Product", resourceType: "research report", documentType: "報告書" },
    { type: "Dataset", resourceType: undefined, documentType: "その他" },
  ])("type $type with $resourceType gives $documentType", async ({ type, resourceType, documentType }) => {
    route({ "/api/cinii-record": ok({ "@type": type, resourceType }) });
    expect((await importFromUrl("https://cir.nii.ac.jp/crid/1")).documentType).toBe(documentType);
  });

  it("reads other CiNii Research pages with the page reader but keeps the label CiNii URL", async () => {
    route({ "/api/page-meta": pageMeta({}) });
    const result = await importFromUrl("https://cir.nii.ac.jp/all?q=近代+日本");
    expect(requested).toEqual([`/api/page-meta?url=${encodeURIComponent("https://cir.nii.ac.jp/all?q=近代+日本")}`]);
    expect(result).toMatchObject({ reconciliationSource: "CiNii URL", title: "近代 日本", reconciliationStatus: "candidate" });
  });

  it("falls back to the page reader when the record look-up fails", async () => {
    route({ "/api/cinii-record": { status: 400, body: "valid CRID is required" }, "/api/page-meta": pageMeta({ title: "ページ題" }) });
    expect((await importFromUrl("https://cir.nii.ac.jp/crid/1")).title).toBe("ページ題");
  });
});

describe("other web pages", () => {
  it.each([
    { url: "https://example.com/search?q=近代+宗教&q=second", title: "近代 宗教" },
    { url: "https://example.com/search?q=%2541", title: "A" },
    { url: "https://example.com/articles/modern--japan__religion_/", title: "modern japan religion" },
    { url: "https://example.com/a/%E5%AE%97%E6%95%99-%E7%A0%94%E7%A9%B6?q=", title: "宗教 研究" },
    { url: "https://example.com/", title: undefined },
  ])("$url falls back to the title '$title'", async ({ url, title }) => {
    route({ "/api/page-meta": pageMeta({ authors: ["山田 太郎"] }) });
    const result = await importFromUrl(url);
    expect(result.title).toBe(title);
  });

  it.each([
    { name: "title and journal only", meta: { title: "題", journal: "誌" }, complete: true },
    { name: "title and an author that reads as nothing", meta: { title: "題", authors: [" , "] }, complete: false },
    { name: "title and an author", meta: { title: "題", authors: ["山田 太郎"] }, complete: true },
    { name: "title and a DOI", meta: { title: "題", doi: "10.1/x" }, complete: true },
    { name: "title and volume only", meta: { title: "題", volume: "3" }, complete: false },
    { name: "authors and a year without title", meta: { authors: ["山田"], year: "2020" }, complete: false },
  ])("$name: complete is $complete", async ({ meta, complete }) => {
    route({ "/api/page-meta": pageMeta(meta) });
    const result = await importFromUrl("https://example.com/");
    expect([result.reconciliationStatus, result.status]).toEqual(complete ? ["matched", "confirmed"] : ["candidate", "unconfirmed"]);
  });

  it("leaves out the empty fields of a page and keeps the URL passed in when the page names none", async () => {
    route({ "/api/page-meta": pageMeta({ title: "題", year: "2020" }) });
    expect(await importFromUrl("https://example.com/x")).toEqual({
      url: "https://example.com/x",
      reconciliationStatus: "matched",
      reconciliationSource: "URL",
      status: "confirmed",
      title: "題",
      year: "2020",
      documentType: "Web記事",
    });
  });

  it.each([
    { name: "a failure status", answer: { status: 400, body: "local addresses are not allowed" } },
    { name: "a rejection", answer: new Error("bridge closed") },
    { name: "a body that is not JSON", answer: ok("<html>") },
    { name: "a JSON list", answer: ok([]) },
  ])("ignores $name of the page reader", async ({ answer }) => {
    route({ "/api/page-meta": answer });
    expect(await importFromUrl("https://example.com/some_page")).toEqual({
      url: "https://example.com/some_page",
      reconciliationStatus: "candidate",
      reconciliationSource: "URL",
      status: "unconfirmed",
      title: "some page",
    });
  });
});

describe("failures", () => {
  it.each([
    ["an unparsable URL", "not a url"],
    ["a host that is no host", "https://exa mple.com/"],
    ["a malformed escape in a DOI", "https://doi.org/10.1000/%E0%A4%A"],
    ["escaped bytes that are not UTF-8", "https://doi.org/10.1000/%FF"],
    ["a malformed escape in the fallback title", "https://example.com/x?q=100%25"],
  ])("says in Japanese that %s cannot be read, quoting it, and asks nothing", async (_, url) => {
    route({});
    await expect(importFromUrl(url)).rejects.toThrow(new Error(`URLとして読み取れません: ${url}`));
    expect(requested).toEqual([]);
  });

  const broken = new Error("bridge closed");
  it.each([
    { name: "apiFetch rejecting on Crossref", url: "https://doi.org/10.1/x", answers: { "/api/crossref": broken }, error: broken },
    { name: "a Crossref answer that is no object", url: "https://doi.org/10.1/x", answers: { "/api/crossref": ok([1]) }, error: Error },
    { name: "a Crossref answer without message", url: "https://doi.org/10.1/x", answers: { "/api/crossref": ok({ status: "ok" }) }, error: Error },
    { name: "a Crossref message that is no object", url: "https://doi.org/10.1/x", answers: { "/api/crossref": ok({ message: "x" }) }, error: Error },
    { name: "a Crossref body that is not JSON", url: "https://doi.org/10.1/x", answers: { "/api/crossref": ok("<html>") }, error: SyntaxError },
    { name: "a CiNii record that is no object", url: "https://cir.nii.ac.jp/crid/1", answers: { "/api/cinii-record": ok("null") }, error: Error },
    { name: "apiFetch rejecting on the record", url: "https://cir.nii.ac.jp/crid/1", answers: { "/api/cinii-record": broken }, error: broken },
  ])("rejects on $name", async ({ url, answers, error }) => {
    route(answers as unknown as Record<string, Answer>);
    const importing = importFromUrl(url);
    if (error instanceof Error) await expect(importing).rejects.toBe(error);
    else await expect(importing).rejects.toBeInstanceOf(error);
    expect(requested.some((path) => path.startsWith("/api/page-meta"))).toBe(false);
  });
});

describe("the language a source states", () => {
  it.each([
    { stated: "ja", language: "日本語" },
    { stated: "jpn", language: "日本語" },
    { stated: "JA", language: "日本語" },
    { stated: "ja-JP", language: "日本語" },
    { stated: "en", language: "英語" },
    { stated: "eng", language: "英語" },
    { stated: "en-US", language: "英語" },
    { stated: "English", language: "英語" },
    { stated: "de", language: "その他" },
    { stated: "zh-Hans", language: "その他" },
    { stated: "fre", language: "その他" },
    { stated: "", language: undefined },
    { stated: " ", language: undefined },
  ])("'$stated' gives $language (none: the entry keeps its own)", async ({ stated, language }) => {
    route({
      "/api/crossref": ok({ message: { title: ["題"], language: stated } }),
      "/api/cinii-record": ok({ "dc:title": "題", "dc:language": stated }),
      "/api/page-meta": pageMeta({ title: "題", language: stated }),
    });
    for (const url of ["https://doi.org/10.1000/abc", "https://cir.nii.ac.jp/crid/1", "https://example.com/a"]) {
      const result = await importFromUrl(url);
      expect(result.language, url).toBe(language);
      expect("language" in result, url).toBe(language !== undefined);
    }
  });
});

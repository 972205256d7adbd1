import { describe, expect, it, vi } from "vitest";
import { apiFetch } from "../../../web/lookup/apiFetch";
import type { UrlImportResult } from "../../../web/store/types";
import { parseAuthorName } from "../../../web/urlimport/authorName";
import { pickLanguageText } from "../../../web/urlimport/ciniiRecord";
import { importFromUrl } from "../../../web/urlimport/importFromUrl";
import { ciniiRecordNumber, doiFromResolverUrl } from "../../../web/urlimport/urlKinds";
import { fc } from "./fcSetup";
import { expectAuthorShape } from "./hitShape";
import { anyJson, recordOver, scalarTexts } from "./jsonShapes";
import { anyText, catalogueText } from "./text";

vi.mock("../../../web/lookup/apiFetch", () => ({ apiFetch: vi.fn() }));

const documentTypes = ["雑誌論文", "書籍", "書籍所収論文", "Web記事", "報告書", "その他"];
const alwaysPresent = ["url", "reconciliationStatus", "reconciliationSource", "status"];
const optionalTexts = ["title", "year", "journal", "volume", "issue", "pages", "publisher", "doi"] as const;

describe("parseAuthorName", () => {
  const withoutSeparators = (text: string) => text.replace(/[\s,，]/g, "");

  it("loses nothing but white space and commas, and splits the shown name into family and given name", () => {
    fc.assert(
      fc.property(anyText(60), (text) => {
        const author = parseAuthorName(text);
        expectAuthorShape(author);
        expect(withoutSeparators(author.displayName)).toBe(withoutSeparators(text));
        const words = (name: string) => name.split(" ").filter((word) => word !== "").sort();
        expect(words(`${author.familyName} ${author.givenName}`)).toEqual(words(author.displayName));
        for (const part of [author.familyName, author.givenName]) expect(part).toBe(part.replace(/^[\s,，]+|[\s,，]+$/g, ""));
      }),
    );
  });

  it("takes the family name before a comma, and first in a Japanese name without one", () => {
    const part = catalogueText(12).map((text) => text.replace(/[\s,，]/g, "")).filter((text) => text !== "");
    fc.assert(
      fc.property(part, part, fc.constantFrom(", ", ",", "，", " , "), (family, given, comma) => {
        expect(parseAuthorName(`${family}${comma}${given}`)).toEqual({ familyName: family, givenName: given, displayName: `${family} ${given}` });
        expect(parseAuthorName(`山${family}\u3000${given}`).familyName).toBe(`山${family}`);
      }),
    );
  });
});

describe("pickLanguageText", () => {
  it("gives a trimmed text from the value's own texts or numbers", () => {
    fc.assert(
      fc.property(anyJson(4), (value) => {
        const text = pickLanguageText(value, "ja");
        expect(text).toBe(text.replace(/^\p{White_Space}+|\p{White_Space}+$/gu, ""));
        if (text !== "") expect(scalarTexts(value).some((leaf) => leaf.includes(text))).toBe(true);
      }),
    );
  });

  it("finds the text plain, as @value, or as the Japanese (else first) alternative", () => {
    const shapes = (text: string) => [
      text,
      ` ${text}\u3000`,
      { "@value": text },
      [{ "@value": "Religion", "@language": "en" }, { "@value": text, "@language": "ja" }],
      [{ "@value": text, "@language": "en" }, { "@value": "別名", "@language": "ko" }],
      [text, "別名"],
    ];
    fc.assert(
      fc.property(catalogueText(20).map((text) => text.replace(/^\p{White_Space}+|\p{White_Space}+$/gu, "")), (text) => {
        for (const value of shapes(text)) expect(pickLanguageText(value, "ja")).toBe(text);
      }),
    );
  });
});

// Path pieces with sound escapes, broken ones ("%E3%81", "%ZZ", a lone "%") and raw characters.
const pathPiece = fc.oneof(
  catalogueText(8).map(encodeURIComponent),
  fc.constantFrom("10.1234", "abc_def-ghi", "%2F", "%E5%AE%97", "%E3%81", "%ZZ", "%", "crid", "1390001", ".json", "+"),
);
const urlText = fc.oneof(
  fc
    .record({
      scheme: fc.constantFrom("https", "http", "ftp", "x-app"),
      host: fc.constantFrom("doi.org", "www.doi.org", "dx.doi.org", "cir.nii.ac.jp", "cir.nii.ac.jp.example.net", "example.org"),
      path: fc.array(pathPiece, { maxLength: 4 }),
      query: fc.option(fc.array(pathPiece, { maxLength: 3 }), { nil: undefined }),
      fragment: fc.option(pathPiece, { nil: undefined }),
    })
    .map(
      ({ scheme, host, path, query, fragment }) =>
        `${scheme}://${host}/${path.join("/")}` +
        (query === undefined ? "" : `?q=${query.join("+")}`) +
        (fragment === undefined ? "" : `#${fragment}`),
    ),
  anyText(40),
);

const pageMetaKeys = ["title", "authors", "year", "journal", "volume", "issue", "pages", "doi", "publisher", "url", "documentType", "language"];
const answerBody = fc.oneof(
  anyJson().map((value) => JSON.stringify(value)),
  fc.record({ message: recordOver(["title", "author", "published", "issued", "container-title", "DOI", "URL", "type", "page", "language"]) }).map((value) => JSON.stringify(value)),
  recordOver(["dc:title", "creator", "publication", "productIdentifier", "@type", "resourceType", "dc:date", "dc:language"]).map((value) => JSON.stringify(value)),
  recordOver(pageMetaKeys).map((value) => JSON.stringify(value)),
  fc.constantFrom("", "<html>", "{", "not json"),
);
const answer = fc.oneof(
  fc.record({ status: fc.constantFrom(200, 404, 500), body: answerBody }),
  fc.constant(new Error("接続が切れました")),
);
const routes = fc.record({ crossref: answer, cinii: answer, page: answer });

function routeAnswers(answers: Record<"crossref" | "cinii" | "page", { status: number; body: string } | Error>): void {
  vi.mocked(apiFetch).mockImplementation(async (input) => {
    const path = String(input);
    const chosen = path.startsWith("/api/crossref") ? answers.crossref : path.startsWith("/api/cinii-record") ? answers.cinii : answers.page;
    if (chosen instanceof Error) throw chosen;
    return new Response(chosen.body, { status: chosen.status });
  });
}

function expectedSourceLabel(urlText: string): string {
  const url = new URL(urlText);
  if (url.hostname.includes("cir.nii.ac.jp")) return "CiNii URL";
  const host = url.hostname.replace(/^www\./, "");
  return host === "doi.org" && url.pathname !== "/" ? "DOI" : "URL";
}

function expectResultShape(result: UrlImportResult, urlText: string): void {
  expect(Object.keys(result).slice(0, 4)).toEqual(alwaysPresent);
  expect(typeof result.url).toBe("string");
  expect(result.url).not.toBe("");
  expect([
    ["matched", "confirmed"],
    ["candidate", "unconfirmed"],
  ]).toContainEqual([result.reconciliationStatus, result.status]);
  expect(result.reconciliationSource).toBe(expectedSourceLabel(urlText));
  for (const field of optionalTexts) {
    if (field in result) {
      expect(typeof result[field], field).toBe("string");
      expect(result[field], field).not.toBe("");
    }
  }
  if ("authors" in result) {
    expect(result.authors!.length).toBeGreaterThan(0);
    result.authors!.forEach(expectAuthorShape);
    for (const author of result.authors!) expect(author.displayName).not.toBe("");
  }
  if ("documentType" in result) expect(documentTypes).toContain(result.documentType);
  if ("language" in result) expect(["日本語", "英語", "その他"]).toContain(result.language);
  const known = new Set([...alwaysPresent, ...optionalTexts, "authors", "documentType", "language"]);
  expect(Object.keys(result).filter((key) => !known.has(key))).toEqual([]);
}

// The documented ways an import rejects: a text that cannot be read as a URL (said in Japanese, with
// the text), a body that is not JSON, the look-up's own messages, and a failure of the fetch wrapper
// passed through.
function expectDocumentedRejection(error: unknown, text: string): void {
  const documented =
    (error as Error).message === `URLとして読み取れません: ${text}` ||
    error instanceof SyntaxError ||
    ["Crossrefの応答を読み取れません", "Crossrefの応答に書誌データがありません", "CiNii Researchのレコードを読み取れません", "接続が切れました"].includes(
      (error as Error).message,
    );
  expect(documented, String(error)).toBe(true);
}

describe("importFromUrl over any URL text and any answers", () => {
  it("resolves with a well-formed result or rejects in a documented way", async () => {
    await fc.assert(
      fc.asyncProperty(urlText, routes, async (text, answers) => {
        routeAnswers(answers);
        try {
          expectResultShape(await importFromUrl(text), text);
        } catch (error) {
          expectDocumentedRejection(error, text);
        }
      }),
    );
  });

  it("takes nothing but the fall-back title and the link's DOI when every source fails", async () => {
    const failing = fc.record({ status: fc.constantFrom(404, 500), body: answerBody });
    await fc.assert(
      fc.asyncProperty(urlText, failing, async (text, failure) => {
        routeAnswers({ crossref: failure, cinii: failure, page: failure });
        let result: UrlImportResult;
        try {
          result = await importFromUrl(text);
        } catch (error) {
          expectDocumentedRejection(error, text);
          return;
        }
        expectResultShape(result, text);
        expect(result).toMatchObject({ url: text, reconciliationStatus: "candidate", status: "unconfirmed" });
        expect(Object.keys(result).filter((key) => !alwaysPresent.includes(key) && key !== "title" && key !== "doi")).toEqual([]);
      }),
    );
  });
});

describe("URL recognisers", () => {
  // A DOI suffix may hold any character; segments of dots alone would be resolved away by the URL
  // parser, and no registered DOI has one.
  const doi = fc
    .tuple(fc.integer({ min: 1000, max: 999999999 }), fc.array(anyText(12), { minLength: 1, maxLength: 3 }))
    .map(([prefix, segments]) => `10.${prefix}/${segments.join("/")}`)
    .filter((text) => !/[\ud800-\udfff]/.test(text) && !text.split("/").some((segment) => /^\.+$/.test(segment)));

  it("read back any DOI from a resolver link, in every host and scheme form", () => {
    fc.assert(
      fc.property(doi, fc.constantFrom("https://doi.org/", "http://www.doi.org/", "x-app://doi.org/"), (text, resolver) => {
        const url = new URL(resolver + text.split("/").map(encodeURIComponent).join("/") + "?ref=1#top");
        expect(doiFromResolverUrl(url)).toBe(text);
      }),
    );
  });

  it("take a record number only from the record path of the CiNii Research host", () => {
    fc.assert(
      fc.property(urlText, (text) => {
        let url: URL;
        try {
          url = new URL(text);
        } catch {
          return;
        }
        const number = ciniiRecordNumber(url);
        if (number === "") return;
        expect(number).toMatch(/^[0-9]+$/);
        expect(url.hostname).toBe("cir.nii.ac.jp");
        expect(url.pathname.startsWith(`/crid/${number}`)).toBe(true);
      }),
    );
  });
});

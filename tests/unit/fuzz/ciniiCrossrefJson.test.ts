import { describe, expect, it, vi } from "vitest";
import { apiFetch } from "../../../web/lookup/apiFetch";
import { mapCiniiItem, pickJsonLdValue, searchCinii } from "../../../web/lookup/cinii";
import { mapCrossrefWork, searchCrossref } from "../../../web/lookup/crossref";
import { createReference } from "../../../web/store/reference";
import type { LookupHit } from "../../../web/store/types";
import { fc } from "./fcSetup";
import { expectHitShape } from "./hitShape";
import { anyJson, isJsonText, isPlainObject, jsonLdOf, markedText, recordOver, scalarTexts, stringLeaves } from "./jsonShapes";

vi.mock("../../../web/lookup/apiFetch", () => ({ apiFetch: vi.fn() }));

const ciniiKeys = [
  "title",
  "dc:creator",
  "prism:publicationDate",
  "dc:date",
  "prism:publicationName",
  "prism:volume",
  "prism:number",
  "prism:pageRange",
  "prism:startingPage",
  "prism:endingPage",
  "dc:identifier",
  "dc:publisher",
  "link",
  "@id",
];

const crossrefKeys = [
  "title",
  "author",
  "published",
  "published-print",
  "published-online",
  "issued",
  "container-title",
  "volume",
  "issue",
  "page",
  "DOI",
  "publisher",
  "URL",
];

const reference = { ...createReference(), title: "近代日本の宗教", year: "2020" };

describe("pickJsonLdValue over any JSON", () => {
  it("gives a text found in the value itself, or nothing", () => {
    fc.assert(
      fc.property(anyJson(5), (value) => {
        const picked = pickJsonLdValue(value);
        expect(typeof picked).toBe("string");
        if (picked !== "") expect(stringLeaves(value)).toContain(picked);
      }),
    );
  });

  it("finds the text in every JSON-LD shape it may come in", () => {
    fc.assert(
      fc.property(markedText("t").chain((text) => jsonLdOf(text).map((value) => ({ text, value }))), ({ text, value }) => {
        expect(pickJsonLdValue(value)).toBe(text);
      }),
    );
  });
});

// An item whose every field holds a text naming that field, each in a random JSON-LD shape.
const markedCiniiItem = fc
  .record({
    title: markedText("title"),
    creator: markedText("creator"),
    journal: markedText("journal"),
    volume: markedText("volume"),
    issue: markedText("issue"),
    start: markedText("start"),
    end: markedText("end"),
    doi: markedText("doi"),
    publisher: markedText("publisher"),
    link: markedText("link"),
    year: fc.integer({ min: 1900, max: 2099 }),
  })
  .chain((texts) =>
    fc
      .record({
        title: jsonLdOf(texts.title),
        // A list of creators is a list of authors, so alternatives of one name sit in a list of one.
        "dc:creator": jsonLdOf(texts.creator).map((value) => (Array.isArray(value) ? [value] : value)),
        "prism:publicationName": jsonLdOf(texts.journal),
        "prism:volume": jsonLdOf(texts.volume),
        "prism:number": jsonLdOf(texts.issue),
        "prism:startingPage": jsonLdOf(texts.start),
        "prism:endingPage": jsonLdOf(texts.end),
        "prism:publicationDate": jsonLdOf(`${texts.year}-04`),
        "dc:publisher": jsonLdOf(texts.publisher),
        link: jsonLdOf(texts.link),
        "dc:identifier": fc.constant([{ "@type": "NAID", "@value": "«naid»" }, { "@type": "doi", "@value": texts.doi }]),
        "@id": fc.constant("«id»"),
      })
      .map((item) => ({ texts, item })),
  );

describe("CiNii Research items", () => {
  it("take each field from its own key, whatever JSON-LD shape it comes in", () => {
    fc.assert(
      fc.property(markedCiniiItem, ({ texts, item }) => {
        const hit = mapCiniiItem(item, reference);
        expectHitShape(hit);
        expect(hit).toMatchObject({
          title: texts.title,
          authors: [{ displayName: texts.creator }],
          year: String(texts.year),
          journal: texts.journal,
          volume: texts.volume,
          issue: texts.issue,
          pages: `${texts.start}–${texts.end}`,
          doi: texts.doi,
          publisher: texts.publisher,
          url: texts.link,
        });
      }),
    );
  });

  it("of any shape give hits of the right types with texts from the item only", () => {
    fc.assert(
      fc.property(fc.oneof(recordOver(ciniiKeys), anyJson()), (item) => {
        const hit = mapCiniiItem(item, reference);
        expectHitShape(hit);
        const texts = stringLeaves(item);
        for (const field of ["title", "journal", "volume", "issue", "doi", "publisher", "url"] as const) {
          if (hit[field] !== "") expect(texts, field).toContain(hit[field]);
        }
      }),
    );
  });

  it("answers of any shape and status give hits or the documented failure", async () => {
    const body = fc.oneof(
      fc.record({ items: fc.array(fc.oneof(recordOver(ciniiKeys), anyJson()), { maxLength: 4 }) }),
      anyJson(),
    );
    await fc.assert(
      fc.asyncProperty(answerText(body), fc.constantFrom(200, 201, 404, 500), async (text, status) => {
        vi.mocked(apiFetch).mockImplementation(async () => new Response(text, { status }));
        const outcome = await settle(searchCinii(reference, "app-id"));
        if (status >= 300) expect(outcome).toEqual({ failure: "CiNii Researchへ接続できません" });
        else if (!isJsonText(text)) expect(outcome).toEqual({ failure: expect.any(SyntaxError) });
        else expect(outcome).toEqual({ hits: expect.any(Array) });
        if ("hits" in outcome) outcome.hits.forEach(expectHitShape);
      }),
    );
  });
});

describe("Crossref works", () => {
  it("of any shape give hits of the right types, texts and numbers from the work only", () => {
    fc.assert(
      fc.property(fc.oneof(recordOver(crossrefKeys), anyJson()), (work) => {
        const hit = mapCrossrefWork(work, reference);
        expectHitShape(hit);
        // A contributor without any name is left out rather than printed blank.
        for (const author of hit.authors) expect(author.displayName).not.toBe("");
        const texts = scalarTexts(work);
        for (const field of ["title", "year", "journal", "volume", "issue", "pages", "doi", "publisher", "url"] as const) {
          if (hit[field] !== "") expect(texts, field).toContain(hit[field]);
        }
      }),
    );
  });

  it("answers of any shape and status give hits or the documented failure", async () => {
    const work = fc.oneof(recordOver(crossrefKeys), anyJson());
    const body = fc.oneof(
      fc.record({ message: fc.oneof(fc.record({ items: fc.array(work, { maxLength: 4 }) }), work) }),
      anyJson(),
    );
    await fc.assert(
      fc.asyncProperty(answerText(body), fc.constantFrom(200, 429, 404, 500), fc.constantFrom("", "10.1234/abc"), async (text, status, doi) => {
        vi.mocked(apiFetch).mockImplementation(async () => new Response(text, { status }));
        const outcome = await settle(searchCrossref({ ...reference, doi }));
        if (status === 429) expect(outcome).toEqual({ failure: "Crossrefの利用制限に達しました。しばらく待ってから再試行してください" });
        else if (status >= 300) expect(outcome).toEqual({ failure: "Crossrefへ接続できません" });
        else if (!isJsonText(text)) expect(outcome).toEqual({ failure: expect.any(SyntaxError) });
        else if (!isPlainObject((JSON.parse(text) as { message?: unknown })?.message)) expect(outcome).toEqual({ failure: "Crossrefの応答に書誌データがありません" });
        else expect(outcome).toEqual({ hits: expect.any(Array) });
        if ("hits" in outcome) outcome.hits.forEach(expectHitShape);
      }),
    );
  });
});

/** JSON text of the value, sometimes cut short or replaced by text that is no JSON at all. */
function answerText(body: fc.Arbitrary<unknown>): fc.Arbitrary<string> {
  const whole = body.map((value) => JSON.stringify(value));
  return fc.oneof(
    whole,
    whole.chain((text) => fc.nat({ max: Math.max(0, text.length - 1) }).map((cut) => text.slice(0, cut))),
    fc.string({ unit: "binary", maxLength: 40 }),
  );
}

/** The hits, or the failure: its message when it is one of ours, else the error itself. */
async function settle(search: Promise<LookupHit[]>): Promise<{ hits: LookupHit[] } | { failure: unknown }> {
  try {
    return { hits: await search };
  } catch (error) {
    return { failure: error instanceof SyntaxError ? error : (error as Error).message };
  }
}

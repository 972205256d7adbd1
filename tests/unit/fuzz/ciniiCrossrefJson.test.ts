import { describe, expect, it, vi } from "vitest";
import { apiFetch } from "../../../web/lookup/apiFetch";
import { mapCiniiItem, pickJsonLdValue, searchCinii } from "../../../web/lookup/cinii";
import { mapCrossrefWork, searchCrossref } from "../../../web/lookup/crossref";
import { createReference } from "../../../web/store/reference";
import { fc } from "./fcSetup";
import { expectHitShape } from "./hitShape";
import { anyJson, jsonLdOf, markedText, recordOver, scalarTexts, stringLeaves } from "./jsonShapes";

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

const crossrefKeys = ["title", "author", "published", "container-title", "volume", "issue", "page", "DOI", "publisher", "URL"];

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

  it("answers of any shape give hits or the documented failure", async () => {
    const body = fc.oneof(
      fc.record({ items: fc.array(fc.oneof(recordOver(ciniiKeys), anyJson()), { maxLength: 4 }) }),
      anyJson(),
    );
    await fc.assert(
      fc.asyncProperty(body, async (answer) => {
        vi.mocked(apiFetch).mockImplementation(async () => new Response(JSON.stringify(answer)));
        const hits = await searchCinii(reference, "app-id");
        hits.forEach(expectHitShape);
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
        const texts = scalarTexts(work);
        for (const field of ["title", "year", "journal", "volume", "issue", "pages", "doi", "publisher", "url"] as const) {
          if (hit[field] !== "") expect(texts, field).toContain(hit[field]);
        }
      }),
    );
  });

  it("answers of any shape give hits or one of the documented failures", async () => {
    const allowedFailures = ["Crossrefの応答に書誌データがありません"];
    const work = fc.oneof(recordOver(crossrefKeys), anyJson());
    const body = fc.oneof(
      fc.record({ message: fc.oneof(fc.record({ items: fc.array(work, { maxLength: 4 }) }), work) }),
      anyJson(),
    );
    await fc.assert(
      fc.asyncProperty(body, fc.constantFrom("", "10.1234/abc"), async (answer, doi) => {
        vi.mocked(apiFetch).mockImplementation(async () => new Response(JSON.stringify(answer)));
        try {
          const hits = await searchCrossref({ ...reference, doi });
          hits.forEach(expectHitShape);
        } catch (error) {
          expect(allowedFailures).toContain((error as Error).message);
        }
      }),
    );
  });
});

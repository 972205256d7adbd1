// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { apiFetch } from "../../../web/lookup/apiFetch";
import { mapJstageEntry, searchJstage } from "../../../web/lookup/jstage";
import { parseXmlDocument } from "../../../web/lookup/xmlDocument";
import { createReference } from "../../../web/store/reference";
import type { LookupHit, Reference } from "../../../web/store/types";
import { expectHitShape } from "./hitShape";
import { fc } from "./fcSetup";
import { leaf, mutated, namedElement, readText, writeXml, xmlValue, type XmlLeaf, type XmlNode } from "./xmlText";

vi.mock("../../../web/lookup/apiFetch", () => ({ apiFetch: vi.fn() }));

/** What one generated feed entry holds; absent fields have no element at all. */
interface EntryModel {
  articleJa?: XmlLeaf[];
  articleEn?: XmlLeaf[];
  atomTitle?: XmlLeaf[];
  authorsJa: XmlLeaf[][];
  authorsEn: XmlLeaf[][];
  pubyear?: XmlLeaf[];
  materialJa?: XmlLeaf[];
  materialEn?: XmlLeaf[];
  volume?: XmlLeaf[];
  number?: XmlLeaf[];
  startingPage?: XmlLeaf[];
  endingPage?: XmlLeaf[];
  doi?: XmlLeaf[];
  linkJa?: XmlLeaf[];
  linkEn?: XmlLeaf[];
  id?: XmlLeaf[];
}

const leafs = fc.array(leaf(), { minLength: 1, maxLength: 3 });
const optionalLeafs = fc.option(leafs, { nil: undefined });
// Names that cannot end in a role mark ("編", "訳", "(ed.)", ", transl."), so they are read whole.
const plainNameLeafs = leafs.filter((name) => !/[編訳)）.]$/.test(readText(name)));

const entryModel: fc.Arbitrary<EntryModel> = fc.record({
  articleJa: optionalLeafs,
  articleEn: optionalLeafs,
  atomTitle: optionalLeafs,
  authorsJa: fc.array(plainNameLeafs, { maxLength: 3 }),
  authorsEn: fc.array(leafs, { maxLength: 2 }),
  pubyear: optionalLeafs,
  materialJa: optionalLeafs,
  materialEn: optionalLeafs,
  volume: optionalLeafs,
  number: optionalLeafs,
  startingPage: optionalLeafs,
  endingPage: optionalLeafs,
  doi: optionalLeafs,
  linkJa: optionalLeafs,
  linkEn: optionalLeafs,
  id: optionalLeafs,
});

type ElementArbitrary = fc.Arbitrary<XmlNode>;

function simple(localName: string, text: XmlLeaf[] | undefined): ElementArbitrary[] {
  return text === undefined ? [] : [namedElement(localName, text)];
}

/** A parent whose children are language elements; absent when it has none. */
function withLanguages(localName: string, languages: Array<[string, XmlLeaf[] | undefined]>): ElementArbitrary[] {
  const children = languages.flatMap(([language, text]) => simple(language, text));
  return children.length === 0 ? [] : [fc.tuple(...children).chain((nodes) => namedElement(localName, nodes))];
}

function authorElement(language: string, names: XmlLeaf[][]): ElementArbitrary[] {
  if (names.length === 0) return [];
  return [
    fc
      .tuple(...names.map((name) => namedElement("name", name)))
      .chain((nodes) => namedElement(language, nodes))
      .chain((languageNode) => namedElement("author", [languageNode])),
  ];
}

// Elements a real feed also carries, under names the mapping never reads.
const noise: ElementArbitrary = fc
  .tuple(fc.constantFrom("cdjournal", "category", "updated", "issn", "publisher"), fc.array(leaf(20), { maxLength: 2 }))
  .chain(([name, text]) => namedElement(name, text));

function entryXml(model: EntryModel): fc.Arbitrary<XmlNode> {
  const parts = [
    ...withLanguages("article_title", [["ja", model.articleJa], ["en", model.articleEn]]),
    ...simple("title", model.atomTitle),
    ...authorElement("ja", model.authorsJa),
    ...authorElement("en", model.authorsEn),
    ...simple("pubyear", model.pubyear),
    ...withLanguages("material_title", [["ja", model.materialJa], ["en", model.materialEn]]),
    ...simple("volume", model.volume),
    ...simple("number", model.number),
    ...simple("startingPage", model.startingPage),
    ...simple("endingPage", model.endingPage),
    ...simple("doi", model.doi),
    ...withLanguages("article_link", [["ja", model.linkJa], ["en", model.linkEn]]),
    ...simple("id", model.id),
    noise,
    noise,
  ];
  return fc
    .tuple(...parts)
    .chain((children) => fc.shuffledSubarray(children, { minLength: children.length, maxLength: children.length }))
    .chain((children) => namedElement("entry", children));
}

function text(leafsOfField: XmlLeaf[] | undefined): string {
  return leafsOfField === undefined ? "" : readText(leafsOfField);
}

function firstFilled(...texts: string[]): string {
  return texts.find((candidate) => candidate !== "") ?? "";
}

/** The fields the mapping must read from the entry, each from its own element only. */
function expectedFields(model: EntryModel): Omit<LookupHit, "matchScore" | "matchReasons"> {
  const start = text(model.startingPage);
  const end = text(model.endingPage);
  return {
    title: firstFilled(text(model.articleJa), text(model.articleEn), text(model.atomTitle)),
    authors: model.authorsJa
      .map(readText)
      .filter((name) => name !== "")
      .map((name) => ({ familyName: name.replace(/\s/g, ""), givenName: "", displayName: name })),
    year: text(model.pubyear),
    journal: firstFilled(text(model.materialJa), text(model.materialEn)),
    volume: text(model.volume),
    // "0" is J-STAGE's mark for an article without an issue.
    issue: /^0+$/.test(text(model.number)) ? "" : text(model.number),
    pages: start !== "" && end !== "" ? `${start}–${end}` : start,
    doi: text(model.doi),
    publisher: "",
    url: firstFilled(text(model.linkJa), text(model.id)),
  };
}

const feedWithModels = fc
  .array(entryModel.chain((model) => entryXml(model).map((node) => ({ model, node }))), { maxLength: 3 })
  .map((entries) => ({
    models: entries.map(({ model }) => model),
    xml:
      '<?xml version="1.0" encoding="UTF-8"?>' +
      writeXml({
        name: "feed",
        attributes: { xmlns: "http://www.w3.org/2005/Atom", "xmlns:prism": "http://prismstandard.org/namespaces/basic/2.0/" },
        children: [{ name: "title", children: [{ text: "J-STAGE", cdata: false }] }, ...entries.map(({ node }) => node)],
      }),
  }));

const someEntry: fc.Arbitrary<Reference> = fc
  .record({ title: xmlValue(30), year: fc.constantFrom("", "2020", "2021"), author: xmlValue(8) })
  .map(({ title, year, author }) => ({
    ...createReference(),
    title,
    year,
    authors: author === "" ? [] : [{ familyName: author, givenName: "", displayName: author }],
  }));

describe("J-STAGE entries with any prefixes, CDATA and element order", () => {
  it("map every field from its own element and nothing else", () => {
    fc.assert(
      fc.property(feedWithModels, someEntry, ({ models, xml }, reference) => {
        const document = parseXmlDocument(xml);
        expect(document).toBeDefined();
        const elements = Array.from(document!.getElementsByTagNameNS("*", "entry"));
        expect(elements).toHaveLength(models.length);
        elements.forEach((element, index) => {
          const hit = mapJstageEntry(element, reference);
          expectHitShape(hit);
          const { matchScore: _score, matchReasons: _reasons, ...fields } = hit;
          expect(fields).toEqual(expectedFields(models[index]));
        });
      }),
    );
  });
});

describe("J-STAGE author names of any text", () => {
  it("keep the name as written, less at most a trailing role mark", () => {
    fc.assert(
      fc.property(fc.array(leafs, { minLength: 1, maxLength: 3 }), (names) => {
        const xml = writeXml({
          name: "entry",
          children: [{ name: "author", children: [{ name: "ja", children: names.map((name) => ({ name: "name", children: name })) }] }],
        });
        const hit = mapJstageEntry(parseXmlDocument(xml)!.documentElement, createReference());
        const texts = names.map(readText);
        expect(hit.authors.length).toBeLessThanOrEqual(texts.filter((name) => name !== "").length);
        for (const author of hit.authors) {
          expect(author.displayName).not.toBe("");
          expect(texts.some((name) => name.startsWith(author.displayName))).toBe(true);
          expect(author.familyName).toBe(author.displayName.replace(/\s/g, ""));
        }
      }),
    );
  });
});

describe("J-STAGE answers of any shape", () => {
  const allowedFailures = ["J-STAGEの応答を読み取れません"];

  it("give hits of the right types or the documented failure, damaged feeds included", async () => {
    const body = fc.oneof(
      feedWithModels.map(({ xml }) => xml),
      feedWithModels.chain(({ xml }) => mutated(xml)),
      fc.string({ unit: "binary", maxLength: 200 }),
    );
    await fc.assert(
      fc.asyncProperty(body, someEntry, async (answer, reference) => {
        vi.mocked(apiFetch).mockImplementation(async () => new Response(answer, { status: 200 }));
        try {
          const hits = await searchJstage({ ...reference, title: `${reference.title}長いタイトル` });
          expect(Array.isArray(hits)).toBe(true);
          hits.forEach(expectHitShape);
        } catch (error) {
          expect(error).toBeInstanceOf(Error);
          expect(allowedFailures).toContain((error as Error).message);
        }
      }),
    );
  });

  it("never lets the XML reader throw", () => {
    fc.assert(
      fc.property(fc.oneof(feedWithModels.chain(({ xml }) => mutated(xml)), fc.string({ unit: "binary" })), (answer) => {
        const document = parseXmlDocument(answer);
        expect(document === undefined || typeof document.getElementsByTagNameNS === "function").toBe(true);
      }),
    );
  });
});

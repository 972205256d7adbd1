// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { apiFetch } from "../../../web/lookup/apiFetch";
import { mapNdlItem, searchNdl } from "../../../web/lookup/ndl";
import {
  ndlEditingBody,
  ndlEditorSerialIssue,
  ndlIssue,
  ndlJournalName,
  ndlPageRange,
  ndlVolume,
  parseNdlCitation,
  stripHtml,
} from "../../../web/lookup/ndlDescription";
import { parseXmlDocument } from "../../../web/lookup/xmlDocument";
import { createReference } from "../../../web/store/reference";
import { fc } from "./fcSetup";
import { expectHitShape } from "./hitShape";
import { htmlLeaf, leaf, mutated, readText, writeXml, type XmlLeaf, type XmlNode } from "./xmlText";

vi.mock("../../../web/lookup/apiFetch", () => ({ apiFetch: vi.fn() }));

interface ItemModel {
  title: XmlLeaf[];
  description: XmlLeaf[];
  creators: XmlLeaf[][];
  date: XmlLeaf[];
  publisher: XmlLeaf[];
  identifiers: XmlLeaf[][];
  link: XmlLeaf[];
}

const leafs = fc.array(leaf(), { maxLength: 2 });

// Titles, creators and publishers are drawn from the same characters as descriptions (第, 巻,
// 号, p., digits), so a reader that looked beyond the description would show it.
const itemModel: fc.Arbitrary<ItemModel> = fc.record({
  title: leafs,
  description: fc.array(fc.oneof(leaf(80), htmlLeaf), { maxLength: 2 }),
  creators: fc.array(leafs, { maxLength: 3 }),
  date: leafs,
  publisher: leafs,
  identifiers: fc.array(leafs, { maxLength: 2 }),
  link: leafs,
});

function itemXml(model: ItemModel): XmlNode {
  const element = (name: string, children: XmlLeaf[]): XmlNode => ({ name, children });
  return {
    name: "item",
    children: [
      element("title", model.title),
      element("link", model.link),
      element("dc:description", model.description),
      ...model.creators.map((creator) => element("dc:creator", creator)),
      element("dc:date", model.date),
      element("dc:publisher", model.publisher),
      ...model.identifiers.map((identifier) => element("dc:identifier", identifier)),
      element("category", [{ text: "第9巻 p.1-999 2099年", cdata: false }]),
    ],
  };
}

function channelXml(items: XmlNode[]): string {
  return writeXml({
    name: "rss",
    attributes: { "xmlns:dc": "http://purl.org/dc/elements/1.1/", "xmlns:dcterms": "http://purl.org/dc/terms/", version: "2.0" },
    children: [{ name: "channel", children: [{ name: "title", children: [{ text: "第1巻 p.3-4", cdata: false }] }, ...items] }],
  });
}

describe("NDL Search items", () => {
  it("take journal, volume, issue and pages from the description alone, title and link from their own elements", () => {
    fc.assert(
      fc.property(itemModel, (model) => {
        const document = parseXmlDocument(channelXml([itemXml(model)]));
        const item = document!.getElementsByTagName("item")[0];
        const hit = mapNdlItem(item, createReference());
        expectHitShape(hit);
        const description = stripHtml(readText(model.description));
        expect(hit.description).toBe(description);
        const citation = parseNdlCitation(description);
        expect(hit.journal).toBe(citation.journal || ndlJournalName(description));
        // A number that is the item's year is neither volume nor issue.
        const unlessYear = (number: string) => (number !== "" && number === hit.year ? "" : number);
        expect(hit.issue).toBe(unlessYear(ndlEditorSerialIssue(description) || citation.issue || ndlIssue(description)));
        expect(hit.volume).toBe(unlessYear(ndlVolume(description)));
        expect(hit.pages).toBe(ndlPageRange(description));
        expect(hit.publisher).toBe(ndlEditingBody(description) || readText(model.publisher));
        expect(hit.title).toBe(readText(model.title));
        const identifiers = model.identifiers.map(readText).filter((text) => text !== "");
        expect(hit.url).toBe(readText(model.link) || (model.identifiers.length > 0 ? readText(model.identifiers[0]) : ""));
        expect(hit.doi === "" || identifiers.some((text) => text.includes(hit.doi))).toBe(true);
        const date = readText(model.date);
        expect(hit.year === "" || (/^(?:19|20)\d{2}$/.test(hit.year) && date.includes(hit.year))).toBe(true);
        expect(hit.authors).toHaveLength(model.creators.map(readText).filter((name) => name.replace(/[,、\s]/g, "") !== "").length);
      }),
    );
  });

  it("answers of any shape give hits of the right types or the documented failure", async () => {
    const allowedFailures = ["国立国会図書館の検索結果を解析できません"];
    const wellFormed = fc.array(itemModel.map(itemXml), { maxLength: 3 }).map(channelXml);
    const body = fc.oneof(wellFormed, wellFormed.chain(mutated), fc.string({ unit: "binary", maxLength: 200 }));
    await fc.assert(
      fc.asyncProperty(body, fc.boolean(), async (answer, fast) => {
        vi.mocked(apiFetch).mockImplementation(async () => new Response(answer, { status: 200 }));
        try {
          const hits = await searchNdl({ ...createReference(), title: "近代日本の宗教 ― 明治期" }, { fast });
          hits.forEach(expectHitShape);
          expect(hits.length).toBeLessThanOrEqual(6);
        } catch (error) {
          expect(error).toBeInstanceOf(Error);
          expect(allowedFailures).toContain((error as Error).message);
        }
      }),
    );
  });
});

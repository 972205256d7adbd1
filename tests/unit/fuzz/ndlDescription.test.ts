// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import {
  firstDoi,
  ndlEditingBody,
  ndlIssue,
  ndlJournalName,
  ndlPageRange,
  ndlVolume,
  parseNdlCitation,
  stripHtml,
} from "../../../web/lookup/ndlDescription";
import { fc } from "./fcSetup";
import { anyText, catalogueText, collapseWhiteSpace } from "./text";

const issueNumber = /^\d+(?:[・･,]\d+)*(?:（通号\d+(?:[・･,]\d+)*）)?$/;

function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// Text the HTML parser keeps as it is: no NUL (replaced) and no CR (folded into LF).
const htmlSafeText = catalogueText(40).filter((text) => !/[\0\r]/.test(text));

describe("description readers over any text", () => {
  it("give texts of the documented forms and never throw", () => {
    fc.assert(
      fc.property(anyText(), (description) => {
        const pages = ndlPageRange(description);
        // An open range ("p.57-") gives its first page alone.
        expect(pages === "" || /^\d+(?:–\d+)?$/.test(pages)).toBe(true);
        const volume = ndlVolume(description);
        expect(volume === "" || (/^\d+$/.test(volume) && description.includes(volume))).toBe(true);
        const issue = ndlIssue(description);
        expect(issue === "" || /^\d+(?:[・･,]\d+)*(?:（通号[^）)]+）)?$/.test(issue)).toBe(true);
        const citation = parseNdlCitation(description);
        expect(typeof citation.journal).toBe("string");
        // The citation line gives both parts or neither.
        expect(citation.journal === "").toBe(citation.issue === "");
        expect(citation.issue === "" || issueNumber.test(citation.issue)).toBe(true);
        expect(typeof ndlJournalName(description)).toBe("string");
        expect(typeof ndlEditingBody(description)).toBe("string");
        expect(typeof stripHtml(description)).toBe("string");
      }),
    );
  });

  it("take page numbers only from the description itself", () => {
    fc.assert(
      fc.property(anyText(), (description) => {
        const pages = ndlPageRange(description);
        if (pages === "") return;
        for (const number of pages.split("–")) expect(description).toContain(number);
      }),
    );
  });

  it("find a DOI only where an identifier holds one", () => {
    fc.assert(
      fc.property(fc.array(anyText(40), { maxLength: 4 }), (identifiers) => {
        const doi = firstDoi(identifiers);
        if (doi === "") {
          expect(identifiers.some((text) => /10\.\d{4,9}\/[-._;()/:A-Z0-9]+/i.test(text))).toBe(false);
        } else {
          expect(doi).toMatch(/^10\.\d{4,9}\//i);
          expect(identifiers.some((text) => text.includes(doi))).toBe(true);
        }
      }),
    );
  });
});

// Journal names and editing bodies without white space, digits or the marks the citation line
// looks for, so the composed line can be read back in only one way.
const word = fc
  .array(fc.constantFrom(..."社会学評論宗教研究思想史学abcXYZ"), { minLength: 1, maxLength: 12 })
  .map((chars) => chars.join(""));
const digits = fc.integer({ min: 1, max: 9999 }).map(String);

describe("a composed citation line", () => {
  it("is read back into its journal, issue, pages and editing body", () => {
    fc.assert(
      fc.property(
        word,
        fc.option(word, { nil: undefined }),
        fc.array(digits, { minLength: 1, maxLength: 3 }),
        fc.option(fc.tuple(digits, fc.constantFrom(["(", ")"], ["（", "）"], [" (", ")"])), { nil: undefined }),
        fc.option(fc.integer({ min: 1900, max: 2099 }), { nil: undefined }),
        digits,
        digits,
        fc.constantFrom("-", "～", "〜", "–"),
        fc.constantFrom("掲載誌：", "掲載誌:", "掲載誌： "),
        (journal, body, numberParts, serial, year, first, last, dash, prefix) => {
          const number = numberParts.join("・");
          const description = [
            `${prefix}${journal}`,
            ...(body === undefined ? [] : ["/", body, "編"]),
            serial === undefined ? number : `${number}${serial[1][0]}通号 ${serial[0]}${serial[1][1]}`,
            ...(year === undefined ? [] : [`${year}-04-01`]),
            `p.${first}${dash}${last}`,
          ].join(" ");
          const issue = serial === undefined ? number : `${number}（通号${serial[0]}）`;
          expect(parseNdlCitation(description)).toEqual({ journal, issue });
          expect(ndlPageRange(description)).toBe(`${first}–${last}`);
          expect(ndlEditingBody(description)).toBe(body ?? "");
          // The fall-back journal rule cuts only at an editing statement.
          if (body !== undefined) expect(ndlJournalName(description)).toBe(journal);
        },
      ),
    );
  });

  it("gives a serial issue in full-width parentheses whatever parentheses it was written with", () => {
    fc.assert(
      fc.property(word, digits, digits, fc.constantFrom(["(", ")"], ["（", "）"]), (journal, issue, serial, [open, close]) => {
        expect(ndlIssue(`掲載誌：${journal} ${issue}${open}通号 ${serial}${close} p.1-2`)).toBe(`${issue}（通号${serial}）`);
      }),
    );
  });
});

describe("stripHtml", () => {
  it("leaves plain text as it is, white space collapsed", () => {
    fc.assert(
      fc.property(anyText().filter((text) => !/[<&]/.test(text)), (text) => {
        expect(stripHtml(text)).toBe(collapseWhiteSpace(text));
      }),
    );
  });

  it("removes markup and decodes references, whatever the text between the tags", () => {
    fc.assert(
      fc.property(
        fc.array(fc.tuple(fc.constantFrom("p", "b", "span", "i", "a"), htmlSafeText), { minLength: 1, maxLength: 4 }),
        (parts) => {
          const html = parts.map(([tag, text]) => `<${tag}>${escapeHtml(text)}</${tag}>`).join("");
          // The unparsed text stands in only when the parsed text is empty before white space is collapsed.
          const text = parts.map(([, part]) => part).join("");
          expect(stripHtml(html)).toBe(collapseWhiteSpace(text !== "" ? text : html));
        },
      ),
    );
  });
});

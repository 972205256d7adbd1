import { describe, expect, it } from "vitest";
import { createReference } from "../../store/reference";
import type { CitationTemplate, Reference } from "../../store/types";
import {
  allTagsOf,
  idsOf,
  inTextDefaults,
  sameIds,
  sameSelection,
  sameTagLists,
  selectedEntries,
  withEntryPatched,
  withTagsApplied,
} from "./libraryRules";
import { moveInOrder } from "./listOrder";
import { badgeClassName, badgeText, metadataLine } from "./rowText";

function entry(fields: Partial<Reference>): Reference {
  return { ...createReference(), ...fields };
}

describe("row texts", () => {
  it.each<[Partial<Reference>, string, string]>([
    [{ reconciliationStatus: "matched", reconciliationSource: "J-STAGE" }, "J-STAGE一致", "unconfirmed"],
    [{ reconciliationStatus: "matched", reconciliationSource: "", status: "confirmed" }, "DB一致", "confirmed"],
    [{ reconciliationStatus: "candidate", reconciliationSource: "Crossref" }, "候補採用・要確認（Crossref）", "unconfirmed"],
    [{ reconciliationStatus: "candidate", reconciliationSource: "" }, "候補採用・要確認", "unconfirmed"],
    [{ reconciliationStatus: "not-found", status: "confirmed" }, "候補なし", "confirmed notFound"],
    [{ status: "confirmed" }, "確認済", "confirmed"],
    [{}, "要確認", "unconfirmed"],
  ])("badge of %j", (fields, text, className) => {
    expect(badgeText(entry(fields))).toBe(text);
    expect(badgeClassName(entry(fields))).toBe(className);
  });

  it.each<[Partial<Reference>, string]>([
    [{ journal: "社会学評論", year: "2020", volume: "3", issue: "12", pages: "1-20" }, "社会学評論・2020・3巻・12号・1-20"],
    [{ year: "2019", issue: "4" }, "2019・4号"],
    [{}, ""],
  ])("metadata line of %j", (fields, line) => {
    expect(metadataLine(entry(fields))).toBe(line);
  });
});

describe("library rules", () => {
  it("lists every tag once in code-unit order, not collated", () => {
    const references = [entry({ tags: ["b", "B", "家族"] }), entry({ tags: ["a", "b", "Ａ"] })];
    expect(allTagsOf(references)).toEqual(["B", "a", "b", "家族", "Ａ"]);
  });

  it("offers at most the first two in-text defaults in list order", () => {
    const template = (id: string, kind: CitationTemplate["kind"], isDefault: boolean): CitationTemplate => ({
      id,
      name: id,
      kind,
      isDefault,
      body: "",
    });
    const templates = [
      template("page", "citationPage", true),
      template("bib", "bibliography", true),
      template("plain", "citation", false),
      template("cite", "citation", true),
      template("third", "citation", true),
    ];
    expect(inTextDefaults(templates).map((t) => t.id)).toEqual(["page", "cite"]);
  });

  it("adds typed tags in place of the chosen one, to selected entries only", () => {
    const selected = entry({ citeSelected: true, tags: ["既存", "福祉"], updatedAt: "old" });
    const other = entry({ tags: [] });
    const apply = withTagsApplied("add", "既存", "福祉、家族/子ども")!;
    const [tagged, untouched] = apply([selected, other]);
    expect(tagged.tags).toEqual(["既存", "福祉", "家族/子ども"]);
    expect(tagged.updatedAt).not.toBe("old");
    expect(untouched).toBe(other);
  });

  it("adds the chosen tag when nothing is typed and removes only the chosen tag", () => {
    const selected = entry({ citeSelected: true, tags: ["a", "b", "a"] });
    expect(withTagsApplied("add", "c", "  ")!([selected])[0].tags).toEqual(["a", "b", "c"]);
    expect(withTagsApplied("remove", "a", "b")!([selected])[0].tags).toEqual(["b"]);
  });

  it("has nothing to apply without a tag", () => {
    expect(withTagsApplied("add", "", "")).toBeNull();
    expect(withTagsApplied("add", "", "、;")).toBeNull();
    expect(withTagsApplied("remove", "", "typed")).toBeNull();
  });
});

describe("edits of one entry in a large library", () => {
  const a = entry({ id: "a", citeSelected: true });
  const b = entry({ id: "b" });
  const c = entry({ id: "c", citeSelected: true });

  it("copies only the patched entry, and leaves a library without the id as it is", () => {
    const library = [a, b, c];
    const patched = withEntryPatched(library, "b", { memo: "読む" }, "2025-01-02T00:00:00.000Z");
    expect(patched).not.toBe(library);
    expect(patched[0]).toBe(a);
    expect(patched[2]).toBe(c);
    expect(patched[1]).toEqual({ ...b, memo: "読む", updatedAt: "2025-01-02T00:00:00.000Z" });
    expect(library[1]).toBe(b);
    expect(withEntryPatched(library, "missing", { memo: "x" }, "now")).toBe(library);
  });

  it.each<[string, Reference[], Reference[], boolean]>([
    ["the same selected records around an edited unselected one", [a, c], [a, { ...b, memo: "x" }, c], true],
    ["an edited selected record", [a, c], [a, b, { ...c, memo: "x" }], false],
    ["one more selected", [a], [a, b, c], false],
    ["one fewer selected", [a, c], [a, b, { ...c, citeSelected: false }], false],
    ["another order", [a, c], [c, b, a], false],
    ["nothing selected either way", [], [b], true],
  ])("selection kept: %s", (_, selected, library, same) => {
    expect(sameSelection(selected, library)).toBe(same);
  });

  // A patched library is compared at its patched entries only; the answer must be the one a
  // comparison of every entry gives (a copy of the array has no record of how it was made).
  it.each<[string, Array<[string, Partial<Reference>]>]>([
    ["a memo typed in an unselected entry", [["b", { memo: "読" }], ["b", { memo: "読む" }]]],
    ["a memo typed in a selected entry", [["a", { memo: "読む" }]]],
    ["an entry chosen", [["b", { citeSelected: true }]]],
    ["a chosen entry let go", [["c", { citeSelected: false }]]],
    ["a tag added", [["b", { tags: ["家族"] }]]],
    ["edits of two entries in one batch", [["b", { memo: "x" }], ["c", { tags: ["地域"] }]]],
  ])("after %s, the kept selection, ids and tags are judged as by a full comparison", (_, edits) => {
    const library = [a, b, c];
    const edited = edits.reduce((current, [id, patch]) => withEntryPatched(current, id, patch, "now"), library);
    const unrecorded = [...edited];
    expect(sameSelection(selectedEntries(library), edited, library)).toBe(sameSelection(selectedEntries(library), unrecorded));
    expect(sameIds(idsOf(library), edited, library)).toBe(sameIds(idsOf(library), unrecorded));
    expect(sameTagLists(library, edited)).toBe(sameTagLists(library, unrecorded));
  });

  it.each<[string[], Reference[], boolean]>([
    [["a", "b"], [a, { ...b, memo: "x" }], true],
    [["a", "b"], [b, a], false],
    [["a", "b"], [a], false],
    [[], [], true],
  ])("ids %j kept for the rows: %#", (ids, rows, same) => {
    expect(sameIds(ids, rows)).toBe(same);
  });
});

describe("moveInOrder", () => {
  const order = ["a", "b", "c", "d"];
  it.each<[string, string, "before" | "after", string[]]>([
    ["a", "c", "after", ["b", "c", "a", "d"]],
    ["d", "a", "before", ["d", "a", "b", "c"]],
    ["b", "d", "after", ["a", "c", "d", "b"]],
    ["c", "b", "before", ["a", "c", "b", "d"]],
    ["b", "b", "before", order],
    ["b", "a", "after", order],
    ["b", "c", "before", order],
    ["", "c", "after", order],
    ["x", "c", "after", order],
    ["a", "x", "after", order],
  ])("%s onto %s %s", (dragged, target, position, expected) => {
    expect(moveInOrder(order, dragged, target, position)).toEqual(expected);
  });
});

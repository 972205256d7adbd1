import { describe, expect, it } from "vitest";
import type { Reference } from "../store/types";
import { distinctIdentifiers } from "./distinctIdentifiers";

function entries(...ids: unknown[]): Reference[] {
  return ids.map((id, index) => ({ id, title: `t${index}` }) as unknown as Reference);
}

function counter() {
  let next = 0;
  return () => `new-${++next}`;
}

describe("identifiers of restored entries", () => {
  it.each<[string, unknown[], string[], Array<[string, unknown]>]>([
    ["distinct texts stay", ["a", "b"], ["a", "b"], []],
    ["a repeat gets a new one, the first keeps its own", ["dup", "x", "dup"], ["dup", "x", "new-1"], [["new-1", "dup"]]],
    ["empty, null and a record each get one", ["", null, {}], ["new-1", "new-2", "new-3"], [["new-1", ""], ["new-2", null], ["new-3", {}]]],
    ["a new one never takes an identifier of the archive", ["new-1", 7], ["new-1", "new-2"], [["new-2", 7]]],
  ])("%s", (_, ids, expectedIds, archived) => {
    const { references, archivedIds } = distinctIdentifiers(entries(...ids), counter());
    expect(references.map((entry) => entry.id)).toEqual(expectedIds);
    expect([...archivedIds]).toEqual(archived);
    expect(references.map((entry) => entry.title)).toEqual(ids.map((_, index) => `t${index}`));
  });

  it("leaves the archive's records as they were", () => {
    const archive = entries("dup", "dup");
    distinctIdentifiers(archive, counter());
    expect(archive.map((entry) => entry.id)).toEqual(["dup", "dup"]);
  });
});

import { describe, expect, it } from "vitest";
import { entry } from "../testing/fixtures";
import { listInStep, type ListInStep } from "./listInStep";

const ids = ["a", "b", "c", "d"];
/** The selected entries, in library order; `memo` marks a changed record. */
const selectedOf = (selected: string[], memo = "") => ids.filter((id) => selected.includes(id)).map((id) => entry({ id, memo, citeSelected: true }));
const named = (list: ListInStep) => list.entries.map((reference) => reference.id);

describe("listInStep", () => {
  it("follows the selection from the order last shown, so an entry selected again goes to the end, and newly selected ones after it", () => {
    const order = ["b", "a"];
    const steps: Array<[string[], string[]]> = [
      [["a", "b"], ["b", "a"]],
      [["a", "b", "c"], ["b", "a", "c"]],
      [["b", "c"], ["b", "c"]],
      [["a", "b", "c"], ["b", "c", "a"]],
      [[], []],
      [["d", "a"], ["a", "d"]],
      // One deselected while others are selected: the walk over the entries finds no place for it.
      [["b", "c", "d"], ["d", "b", "c"]],
    ];
    let kept: ListInStep | undefined;
    for (const [selected, expected] of steps) {
      kept = listInStep(order, selectedOf(selected), kept);
      expect(kept.synced).toEqual(expected);
      expect(named(kept)).toEqual(expected);
    }
  });

  it("starts from a newly set order, leaving out names not selected, and hands back the same list while nothing changes", () => {
    const selected = selectedOf(["a", "b", "c"]);
    const first = listInStep(["a", "b", "c"], selected);
    const reordered = ["c", "gone", "a", "b"];
    const moved = listInStep(reordered, selected, first);
    expect(moved.synced).toEqual(["c", "a", "b"]);
    expect(listInStep(reordered, selected, moved)).toBe(moved);
    expect(named(listInStep(reordered, selectedOf(["a", "b", "c", "d"]), moved))).toEqual(["c", "a", "b", "d"]);
  });

  it.each([
    ["drops deselected and unknown names, appends new ones in library order", ["d", "c", "gone", "a"], ["d", "a", "b"]],
    ["mends an order that only looks complete: a name twice, one missing", ["d", "a", "d"], ["d", "a", "d", "b"]],
    ["keeps an order already in step", ["d", "b", "a"], ["d", "b", "a"]],
  ])("%s", (_, order, expected) => {
    const list = listInStep(order, selectedOf(["a", "b", "d"]));
    expect(list.synced).toEqual(expected);
    expect(named(list)).toEqual(expected);
    if (order.join() === expected.join()) expect(list.synced).toBe(order);
  });

  it("shows the changed records of the same selected entries in the order the list had", () => {
    const order = ["c", "a", "b"];
    const before = listInStep(order, selectedOf(["a", "b", "c"]));
    const tagged = selectedOf(["a", "b", "c"], "一括");
    const after = listInStep(order, tagged, before);
    expect(after.synced).toBe(before.synced);
    expect(after.entries).toEqual([tagged[2], tagged[0], tagged[1]]);
    expect(after.entries.every((reference, at) => reference === tagged[after.places[at]])).toBe(true);
  });

  it("reorders the changed records of the same selection, and then follows a change of it", () => {
    const before = listInStep(["c", "a", "b"], selectedOf(["a", "b", "c"]));
    const tagged = selectedOf(["a", "b", "c"], "一括");
    const moved = listInStep(["b", "c", "a"], tagged, listInStep(["c", "a", "b"], tagged, before));
    expect(moved.entries).toEqual([tagged[1], tagged[2], tagged[0]]);
    const fewer = selectedOf(["a", "c"], "一括");
    expect(listInStep(["b", "c", "a"], fewer, moved).entries).toEqual([fewer[1], fewer[0]]);
  });

  it("takes the selected entries as they are when the order names them in library order", () => {
    const selected = selectedOf(["a", "c", "d"]);
    const order = ["a", "c", "d"];
    const list = listInStep(order, selected);
    expect(list.synced).toBe(order);
    expect(list.entries).toEqual(selected);
    const changed = selectedOf(["a", "c", "d"], "メモ");
    expect(listInStep(order, changed, list).entries).toEqual(changed);
  });
});

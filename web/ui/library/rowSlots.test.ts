import { describe, expect, it } from "vitest";
import { assignSlots } from "./rowSlots";

const slotsOf = (previous: Record<string, number>, ids: string[]) =>
  Object.fromEntries(assignSlots(new Map(Object.entries(previous)), ids));

describe("assignSlots", () => {
  it.each([
    ["a first render numbers the entries in order", {}, ["a", "b", "c"], { a: 0, b: 1, c: 2 }],
    ["an entry that stays shown keeps its slot", { a: 0, b: 1, c: 2 }, ["b", "c", "d"], { b: 1, c: 2, d: 0 }],
    ["slots given up go to new entries, lowest first", { a: 0, b: 1, c: 2, d: 3 }, ["c", "x", "y"], { c: 2, x: 0, y: 1 }],
    ["more entries than slots add slots after the highest taken", { a: 0, b: 2 }, ["a", "b", "c", "d"], { a: 0, b: 2, c: 1, d: 3 }],
    ["a far entry kept in the page keeps its slot among new ones", { f: 5, a: 0 }, ["p", "q", "f"], { f: 5, p: 0, q: 1 }],
    ["nothing shown gives no slots", { a: 0 }, [], {}],
  ])("%s", (_case, previous, ids, expected) => {
    expect(slotsOf(previous, ids)).toEqual(expected);
  });

  it("never gives one slot to two entries", () => {
    let slots = new Map<string, number>();
    for (let start = 0; start < 200; start += 7) {
      const ids = Array.from({ length: 12 + (start % 5) }, (_, i) => `e${start + i}`);
      slots = assignSlots(slots, ids);
      expect(new Set(slots.values()).size).toBe(ids.length);
      expect(Math.max(...slots.values())).toBeLessThan(20);
    }
  });
});

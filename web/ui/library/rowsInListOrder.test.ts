// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { putRowsInListOrder } from "./rowsInListOrder";

/** A list whose row elements stand in the page in the order of `indexes`, each with a field. */
function listOf(indexes: number[]) {
  const list = document.createElement("section");
  for (const index of indexes) {
    const row = document.createElement("div");
    row.dataset.index = String(index);
    row.append(document.createElement("textarea"));
    list.append(row);
  }
  document.body.replaceChildren(list);
  const moved: string[] = [];
  new MutationObserver((changes) => {
    for (const change of changes) for (const node of change.removedNodes) moved.push((node as HTMLElement).dataset.index!);
  }).observe(list, { childList: true });
  const row = (index: number) => list.querySelector(`[data-index="${index}"]`)!;
  const order = () => [...list.children].map((child) => Number((child as HTMLElement).dataset.index));
  return { list, row, order, moved: async () => (await Promise.resolve(), moved.sort()) };
}

describe("putRowsInListOrder", () => {
  it.each([
    ["already in order: nothing moves", [3, 4, 5, 6], undefined, []],
    ["the top row's element now shows the row below the last: it alone moves", [10, 4, 5, 6], undefined, ["10"]],
    ["the bottom row's element now shows the row above the first: it alone moves", [4, 5, 6, 3], undefined, ["3"]],
    ["the focused row stays: the row that must come first moves", [4, 5, 6, 3], 3, ["4", "5", "6"]],
    ["a focused row far below the view stays first in the page: the others move before it", [90, 2, 1, 3], 90, ["1", "2", "3"]],
    ["of rows on both sides of the focused one, only the misplaced move", [1, 5, 7, 2, 8, 9], 7, ["2"]],
  ])("%s", async (_case, indexes, focusedIndex, expectedMoves) => {
    const { list, row, order, moved } = listOf(indexes);
    const focused = focusedIndex === undefined ? null : row(focusedIndex).querySelector("textarea")!;
    focused?.focus();
    putRowsInListOrder(list, focused);
    expect(order()).toEqual([...indexes].sort((a, b) => a - b));
    expect(await moved()).toEqual(expectedMoves);
    if (focused) expect(document.activeElement).toBe(focused);
  });

  it("leaves other children where they stand", () => {
    const { list, order } = listOf([2, 1]);
    const note = document.createElement("p");
    list.append(note);
    putRowsInListOrder(list, null);
    expect(order().slice(0, 2)).toEqual([1, 2]);
    expect(list.lastElementChild).toBe(note);
  });
});

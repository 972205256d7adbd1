// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { expect, it } from "vitest";
import { selectionById } from "../../citation/bibliography";
import { entry } from "../testing/fixtures";
import { useOrderInStep } from "./useOrderInStep";

const library = (selected: string[]) => ["a", "b", "c", "d"].map((id) => entry({ id, citeSelected: selected.includes(id) }));
const selection = (selected: string[]) => selectionById(library(selected));

it("follows the selection from the order last shown, so an entry selected again goes to the end", () => {
  const order = ["b", "a"];
  const view = renderHook(({ order, selected }) => useOrderInStep(order, selected), {
    initialProps: { order, selected: selection(["a", "b"]) },
  });
  expect(view.result.current).toEqual(["b", "a"]);
  view.rerender({ order, selected: selection(["a", "b", "c"]) });
  expect(view.result.current).toEqual(["b", "a", "c"]);
  view.rerender({ order, selected: selection(["b", "c"]) });
  expect(view.result.current).toEqual(["b", "c"]);
  view.rerender({ order, selected: selection(["a", "b", "c"]) });
  expect(view.result.current).toEqual(["b", "c", "a"]);
});

it("starts from a newly set order, and hands back the same array while nothing changes", () => {
  const selected = selection(["a", "b", "c"]);
  const view = renderHook(({ order, selected }) => useOrderInStep(order, selected), {
    initialProps: { order: ["a", "b", "c"], selected },
  });
  const reordered = ["c", "a", "b"];
  view.rerender({ order: reordered, selected });
  expect(view.result.current).toBe(reordered);
  view.rerender({ order: reordered, selected });
  expect(view.result.current).toBe(reordered);
  view.rerender({ order: reordered, selected: selection(["a", "b", "c", "d"]) });
  expect(view.result.current).toEqual(["c", "a", "b", "d"]);
});

// @vitest-environment jsdom
import { cleanup, renderHook } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { useKeptDerived } from "./useKeptDerived";

afterEach(cleanup);

it("keeps what was derived while the new source would give the same, and derives again when it would not", () => {
  const evens = (numbers: number[]) => numbers.filter((n) => n % 2 === 0);
  const derive = vi.fn(evens);
  const sameEvens = (kept: number[], numbers: number[]) => evens(numbers).join() === kept.join();
  const first = [1, 2, 3, 4];
  const { result, rerender } = renderHook(({ source }) => useKeptDerived(source, derive, sameEvens), {
    initialProps: { source: first },
  });
  const kept = result.current;
  expect(kept).toEqual([2, 4]);

  rerender({ source: first });
  rerender({ source: [5, 2, 7, 4] });
  expect(result.current).toBe(kept);

  rerender({ source: [2, 4, 6] });
  expect(result.current).toEqual([2, 4, 6]);
  expect(result.current).not.toBe(kept);
  expect(derive).toHaveBeenCalledTimes(2);
});

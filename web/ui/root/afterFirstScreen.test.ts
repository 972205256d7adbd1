import { afterEach, expect, it, vi } from "vitest";
import { afterFirstScreen } from "./afterFirstScreen";
import { firstScreenMark } from "./useStateSaving";

const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

afterEach(() => {
  performance.clearMarks(firstScreenMark);
  vi.useRealTimers();
});

it("runs the work once, after the first screen is marked, and not again at a later mark", async () => {
  const work = vi.fn();
  afterFirstScreen(work);
  performance.mark("some-other-mark");
  await settle();
  expect(work).not.toHaveBeenCalled();
  performance.mark(firstScreenMark);
  await settle();
  expect(work).toHaveBeenCalledTimes(1);
  performance.mark(firstScreenMark);
  await settle();
  expect(work).toHaveBeenCalledTimes(1);
});

it("runs the work at once when the first screen was already marked", async () => {
  performance.mark(firstScreenMark);
  const work = vi.fn();
  afterFirstScreen(work);
  await settle();
  expect(work).toHaveBeenCalledTimes(1);
});

it("runs the work after a long wait when no first screen comes", () => {
  vi.useFakeTimers();
  const work = vi.fn();
  afterFirstScreen(work);
  vi.advanceTimersByTime(4999);
  expect(work).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  vi.runAllTimers();
  expect(work).toHaveBeenCalledTimes(1);
});

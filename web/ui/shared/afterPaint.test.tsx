// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettledAfterPaint } from "./useSettledAfterPaint";
import { useValueAfterPaint } from "./useValueAfterPaint";

let frames: FrameRequestCallback[] = [];
const paintFrame = () => {
  const due = frames;
  frames = [];
  for (const callback of due) callback(performance.now());
};

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", (handle: number) => {
    frames[handle - 1] = () => {};
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("useValueAfterPaint", () => {
  it("follows a change only after a frame has been painted with it, and then the newest value", () => {
    const { result, rerender } = renderHook(({ value }) => useValueAfterPaint(value), { initialProps: { value: "" } });
    rerender({ value: "第" });
    act(() => vi.advanceTimersByTime(100));
    expect(result.current).toBe("");
    rerender({ value: "第1" });
    act(() => paintFrame());
    expect(result.current).toBe("");
    act(() => vi.advanceTimersByTime(0));
    expect(result.current).toBe("第1");
  });

  it("follows after a moment when no frame comes (a hidden window)", () => {
    const { result, rerender } = renderHook(({ value }) => useValueAfterPaint(value), { initialProps: { value: "a" } });
    rerender({ value: "b" });
    act(() => vi.advanceTimersByTime(199));
    expect(result.current).toBe("a");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBe("b");
  });
});

describe("useSettledAfterPaint", () => {
  const quietMs = 300;
  const settledFor = (key: string) => renderHook(({ key }) => useSettledAfterPaint(key, quietMs), { initialProps: { key } });

  it("is settled at first, and after a change once a frame was painted and the key then stayed the same", () => {
    const { result, rerender } = settledFor("a");
    expect(result.current[0]).toBe(true);
    rerender({ key: "b" });
    expect(result.current[0]).toBe(false);
    act(() => paintFrame());
    act(() => vi.advanceTimersByTime(quietMs - 1));
    expect(result.current[0]).toBe(false);
    // A change within the quiet time starts the wait again.
    rerender({ key: "c" });
    act(() => paintFrame());
    act(() => vi.advanceTimersByTime(quietMs - 1));
    expect(result.current[0]).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current[0]).toBe(true);
  });

  it("settles without a frame after the longest wait for one and the quiet time (a hidden window)", () => {
    const { result, rerender } = settledFor("a");
    rerender({ key: "b" });
    act(() => vi.advanceTimersByTime(200 + quietMs - 1));
    expect(result.current[0]).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current[0]).toBe(true);
  });

  it("settles the current key at once when told, and a later change unsettles it again", () => {
    const { result, rerender } = settledFor("a");
    rerender({ key: "b" });
    act(() => result.current[1]());
    expect(result.current[0]).toBe(true);
    rerender({ key: "c" });
    expect(result.current[0]).toBe(false);
  });
});

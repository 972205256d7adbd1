// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToastTimer } from "./useToastTimer";

let show: (text: string) => void = () => {};

function ToastProbe() {
  const [toast, showToast] = useState("");
  show = showToast;
  useToastTimer(toast, showToast);
  return <output>{toast}</output>;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shown = () => screen.getByRole("status").textContent;
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("toast clearing", () => {
  it("clears after 2400 ms; the same text again does not prolong it", () => {
    render(<ToastProbe />);
    act(() => show("保存しました"));
    advance(2000);
    act(() => show("保存しました"));
    advance(399);
    expect(shown()).toBe("保存しました");
    advance(1);
    expect(shown()).toBe("");
  });

  it("restarts the time for a different text", () => {
    render(<ToastProbe />);
    act(() => show("一つ目"));
    advance(2000);
    act(() => show("二つ目"));
    advance(2399);
    expect(shown()).toBe("二つ目");
    advance(1);
    expect(shown()).toBe("");
  });
});

// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterInputPause, inputPauseMs } from "./afterInputPause";

function tracked(promise: Promise<void>): { done: boolean } {
  const state = { done: false };
  void promise.then(() => {
    state.done = true;
  });
  return state;
}

function typeInto(field: HTMLInputElement) {
  field.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true }));
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

describe("afterInputPause", () => {
  let field: HTMLInputElement;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
    field = document.body.appendChild(document.createElement("input"));
  });

  afterEach(() => {
    field.remove();
    vi.useRealTimers();
  });

  it("resolves in the next task when the user has left the page alone", async () => {
    await vi.advanceTimersByTimeAsync(inputPauseMs);
    const wait = tracked(afterInputPause());
    await Promise.resolve();
    expect(wait.done).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(wait.done).toBe(true);
  });

  it("waits until the typing has paused for a moment, however long it goes on", async () => {
    typeInto(field);
    const wait = tracked(afterInputPause());
    for (let keystroke = 0; keystroke < 10; keystroke++) {
      await vi.advanceTimersByTimeAsync(inputPauseMs - 50);
      expect(wait.done).toBe(false);
      typeInto(field);
    }
    await vi.advanceTimersByTimeAsync(inputPauseMs - 1);
    expect(wait.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(wait.done).toBe(true);
  });

  it.each(["pointerdown", "wheel", "scroll"])("counts a %s as the user's", async (type) => {
    await vi.advanceTimersByTimeAsync(inputPauseMs);
    document.dispatchEvent(new Event(type));
    const wait = tracked(afterInputPause());
    await vi.advanceTimersByTimeAsync(inputPauseMs - 1);
    expect(wait.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(wait.done).toBe(true);
  });
});

// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { defaultSettings } from "../../store/appState";
import type { Reference } from "../../store/types";
import { hostClosingEvent, hostMayCloseEvent } from "../../store/hostBridge";
import { entry } from "../testing/fixtures";
import { saveSliceSize, useStateSaving } from "./useStateSaving";

const { saveAppState, prepareAppStateSave, savesStored, latestChangesStored, writeWaitingLocalCopy } = vi.hoisted(() => ({
  saveAppState: vi.fn(),
  prepareAppStateSave: vi.fn(),
  savesStored: vi.fn(),
  latestChangesStored: vi.fn(),
  writeWaitingLocalCopy: vi.fn(),
}));
vi.mock("../../store/appState", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  saveAppState,
  prepareAppStateSave,
  savesStored,
  latestChangesStored,
  writeWaitingLocalCopy,
}));

let frames: FrameRequestCallback[] = [];
const paint = () =>
  act(() => {
    const due = frames;
    frames = [];
    due.forEach((callback) => callback(performance.now()));
    vi.advanceTimersByTime(0);
  });

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => delete frames[id - 1]);
  saveAppState.mockClear();
  prepareAppStateSave.mockClear();
  writeWaitingLocalCopy.mockClear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const notify = () => {};
const askToClose = vi.fn();
function renderSaving(references: Reference[]) {
  askToClose.mockClear();
  return renderHook(({ refs }) => useStateSaving(true, refs, [], defaultSettings, notify, askToClose), {
    initialProps: { refs: references },
  });
}
const savedTitles = () => saveAppState.mock.calls.map(([state]) => state.references.map((r: Reference) => r.title));

it("saves after the change is painted, once, with the newest of the changes made before", () => {
  const view = renderSaving([entry({ title: "一" })]);
  view.rerender({ refs: [entry({ title: "二" })] });
  view.rerender({ refs: [entry({ title: "三" })] });
  expect(saveAppState).not.toHaveBeenCalled();
  paint();
  expect(savedTitles()).toEqual([["三"]]);
  view.rerender({ refs: [entry({ title: "四" })] });
  paint();
  expect(savedTitles()).toEqual([["三"], ["四"]]);
});

it.each([
  ["the page is unloaded", () => window.dispatchEvent(new Event("pagehide"))],
  [
    "the window is hidden",
    () => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
      delete (document as { visibilityState?: string }).visibilityState;
    },
  ],
])("saves a waiting change at once when %s, local storage's copy with it, and not again at the next frame", (_, hide) => {
  renderSaving([entry({ title: "一" })]);
  act(hide);
  expect(savedTitles()).toEqual([["一"]]);
  expect(writeWaitingLocalCopy.mock.invocationCallOrder[0]).toBeGreaterThan(saveAppState.mock.invocationCallOrder[0]);
  paint();
  expect(saveAppState).toHaveBeenCalledTimes(1);
});

it("claims the host's closing, saves a waiting change at once and answers once the store is tried", async () => {
  let stored = (_: boolean) => {};
  latestChangesStored.mockReturnValue(new Promise<boolean>((resolve) => (stored = resolve)));
  const closable = vi.fn();
  document.addEventListener(hostMayCloseEvent, closable);
  renderSaving([entry({ title: "一" })]);
  const closing = new Event(hostClosingEvent, { cancelable: true });
  act(() => void document.dispatchEvent(closing));
  expect(closing.defaultPrevented).toBe(true);
  expect(savedTitles()).toEqual([["一"]]);
  // Local storage's waiting copy is then the newest document.
  expect(writeWaitingLocalCopy).toHaveBeenCalledTimes(1);
  expect(writeWaitingLocalCopy.mock.invocationCallOrder[0]).toBeGreaterThan(saveAppState.mock.invocationCallOrder[0]);
  expect(latestChangesStored.mock.invocationCallOrder[0]).toBeGreaterThan(saveAppState.mock.invocationCallOrder[0]);
  await act(async () => {});
  expect(closable).not.toHaveBeenCalled();
  await act(async () => stored(true));
  expect(closable.mock.calls.map(([event]) => (event as CustomEvent).detail)).toEqual([true]);
  document.removeEventListener(hostMayCloseEvent, closable);
});

it.each<[string, unknown, boolean, boolean, boolean]>([
  ["stored, asked by the host of old (no detail)", undefined, true, true, false],
  ["stored, asked for the user", { interactive: true }, true, true, false],
  ["not stored, asked for the user", { interactive: true }, false, false, true],
  ["not stored, asked by the old host", null, false, false, true],
  ["not stored, closed by the system", { interactive: false }, false, true, false],
])("answers a close %s", async (_, detail, stored, closes, asks) => {
  latestChangesStored.mockResolvedValue(stored);
  const answers: unknown[] = [];
  const closable = (event: Event) => answers.push((event as CustomEvent).detail);
  document.addEventListener(hostMayCloseEvent, closable);
  renderSaving([entry({ title: "一" })]);
  await act(async () => void document.dispatchEvent(new CustomEvent(hostClosingEvent, { cancelable: true, detail })));
  expect(answers).toEqual([closes]);
  expect(askToClose).toHaveBeenCalledTimes(asks ? 1 : 0);
  document.removeEventListener(hostMayCloseEvent, closable);
});

it("closes the window when the user chose to close without saving, and lets the close that follows through", async () => {
  latestChangesStored.mockResolvedValue(false);
  const close = vi.spyOn(window, "close").mockImplementation(() => {});
  const answers: unknown[] = [];
  const closable = (event: Event) => answers.push((event as CustomEvent).detail);
  document.addEventListener(hostMayCloseEvent, closable);
  const view = renderSaving([entry({ title: "一" })]);
  act(() => view.result.current.closeWithoutSaving());
  expect(close).toHaveBeenCalledTimes(1);
  await act(async () => void document.dispatchEvent(new CustomEvent(hostClosingEvent, { cancelable: true, detail: { interactive: true } })));
  expect(answers).toEqual([true]);
  expect(askToClose).not.toHaveBeenCalled();
  document.removeEventListener(hostMayCloseEvent, closable);
  close.mockRestore();
});

it("tells once the state with the changes made before is stored, not before its save", async () => {
  let stored = () => {};
  savesStored.mockReturnValue(new Promise<void>((resolve) => (stored = resolve)));
  const view = renderSaving([entry({ title: "一" })]);
  paint();
  const done = vi.fn();
  act(() => {
    view.rerender({ refs: [entry({ title: "復元" })] });
    void view.result.current.changesStored().then(done);
  });
  await act(async () => {});
  expect(done).not.toHaveBeenCalled();
  paint();
  expect(savedTitles().at(-1)).toEqual(["復元"]);
  await act(async () => {});
  expect(done).not.toHaveBeenCalled();
  await act(async () => stored());
  expect(done).toHaveBeenCalledTimes(1);
});

it("leaves the host's closing unclaimed once the root is torn down", () => {
  renderSaving([entry({ title: "一" })]).unmount();
  const closing = new Event(hostClosingEvent, { cancelable: true });
  document.dispatchEvent(closing);
  expect(closing.defaultPrevented).toBe(false);
  expect(saveAppState).not.toHaveBeenCalled();
});

it("saves a change within a short wait when no frame comes, and the start-up write-back a second later", () => {
  const view = renderSaving([entry({ title: "一" })]);
  act(() => vi.advanceTimersByTime(1199));
  expect(saveAppState).not.toHaveBeenCalled();
  act(() => vi.advanceTimersByTime(1));
  expect(savedTitles()).toEqual([["一"]]);
  view.rerender({ refs: [entry({ title: "二" })] });
  act(() => vi.advanceTimersByTime(199));
  expect(savedTitles()).toEqual([["一"]]);
  act(() => vi.advanceTimersByTime(1));
  expect(savedTitles()).toEqual([["一"], ["二"]]);
});

it("writes back what start-up read a second after the first frame, unless a change comes first", () => {
  const quiet = renderSaving([entry({ title: "一" })]);
  paint();
  act(() => vi.advanceTimersByTime(999));
  expect(saveAppState).not.toHaveBeenCalled();
  act(() => vi.advanceTimersByTime(1));
  expect(savedTitles()).toEqual([["一"]]);
  quiet.unmount();
  saveAppState.mockClear();

  const edited = renderSaving([entry({ title: "一" })]);
  paint();
  edited.rerender({ refs: [entry({ title: "二" })] });
  paint();
  expect(savedTitles()).toEqual([["二"]]);
  act(() => vi.advanceTimersByTime(2000));
  expect(savedTitles()).toEqual([["二"]]);
});

it("drops a waiting save when the root is torn down", () => {
  const view = renderSaving([entry({ title: "一" })]);
  view.unmount();
  paint();
  act(() => vi.advanceTimersByTime(1000));
  window.dispatchEvent(new Event("pagehide"));
  expect(saveAppState).not.toHaveBeenCalled();
});

it("does the write-back's work a slice of entries per task, and stops when a change replaces it", () => {
  const library = Array.from({ length: saveSliceSize * 2 + 500 }, (_, index) => entry({ title: `${index}` }));
  const slices = () => prepareAppStateSave.mock.calls.map(([, from, to]) => [from, to]);
  const quiet = renderSaving(library);
  paint();
  act(() => vi.advanceTimersByTime(1000));
  expect(slices()).toEqual([[0, saveSliceSize]]);
  expect(saveAppState).not.toHaveBeenCalled();
  act(() => vi.runOnlyPendingTimers());
  expect(slices()).toHaveLength(2);
  act(() => vi.runOnlyPendingTimers());
  expect(slices()).toEqual([[0, saveSliceSize], [saveSliceSize, saveSliceSize * 2], [saveSliceSize * 2, saveSliceSize * 3]]);
  expect(saveAppState).toHaveBeenCalledTimes(1);
  expect(saveAppState.mock.calls[0][0].references).toBe(library);
  quiet.unmount();
  saveAppState.mockClear();
  prepareAppStateSave.mockClear();

  const edited = renderSaving(library);
  paint();
  act(() => vi.advanceTimersByTime(1000));
  edited.rerender({ refs: [entry({ title: "変更" })] });
  paint();
  act(() => vi.advanceTimersByTime(1000));
  // The write-back's first slice, then the change's own save, which takes one.
  expect(slices()).toEqual([[0, saveSliceSize], [0, saveSliceSize]]);
  expect(savedTitles()).toEqual([["変更"]]);
});

/** A library of two and a half slices, its write-back over, each slice of entries then taking 5 ms. */
function librarySavedOnce() {
  const library = Array.from({ length: saveSliceSize * 2 + 500 }, (_, index) => entry({ title: `${index}` }));
  const view = renderSaving(library);
  paint();
  act(() => vi.advanceTimersByTime(2000));
  saveAppState.mockClear();
  prepareAppStateSave.mockClear();
  let clock = 0;
  vi.spyOn(performance, "now").mockImplementation(() => clock);
  prepareAppStateSave.mockImplementation(() => (clock += 5));
  return { library, view };
}

it("spreads a change's save over tasks once its serialisation passes a few milliseconds", () => {
  // Two slices fit the budget of one task, the third waits for the next.
  const { library, view } = librarySavedOnce();
  const changed = library.map((reference) => ({ ...reference, citeSelected: true }));
  view.rerender({ refs: changed });
  paint();
  const slices = () => prepareAppStateSave.mock.calls.map(([, from]) => from);
  expect(slices()).toEqual([0, saveSliceSize]);
  expect(saveAppState).not.toHaveBeenCalled();
  act(() => vi.runOnlyPendingTimers());
  expect(slices()).toEqual([0, saveSliceSize, saveSliceSize * 2]);
  expect(saveAppState).toHaveBeenCalledTimes(1);
  expect(saveAppState.mock.calls[0][0].references).toBe(changed);
});

it("starts a save's slices again from the first entry when a newer change comes while they run", () => {
  const { library, view } = librarySavedOnce();
  const selected = library.map((reference) => ({ ...reference, citeSelected: true }));
  view.rerender({ refs: selected });
  paint();
  const deselected = selected.map((reference) => ({ ...reference, citeSelected: false }));
  view.rerender({ refs: deselected });
  act(() => vi.runAllTimers());
  const slices = prepareAppStateSave.mock.calls.map(([references, from]) => [references === selected ? "selected" : "deselected", from]);
  expect(slices).toEqual([
    ["selected", 0],
    ["selected", saveSliceSize],
    ["deselected", 0],
    ["deselected", saveSliceSize],
    ["deselected", saveSliceSize * 2],
  ]);
  expect(saveAppState).toHaveBeenCalledTimes(1);
  expect(saveAppState.mock.calls[0][0].references).toBe(deselected);
});

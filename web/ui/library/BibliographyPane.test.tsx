// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Reference } from "../../store/types";
import { author, entry } from "../testing/fixtures";
import { LibraryHarness, libraryOperations } from "../testing/LibraryHarness";

// jsdom lays nothing out; the windowed list needs a height to show its items in.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function setup(initial: Reference[]) {
  const ops = libraryOperations();
  render(<LibraryHarness initial={initial} operations={ops} />);
  fireEvent.click(screen.getByRole("button", { name: /^文献リスト/ }));
  return ops;
}

// jsdom has no DragEvent, so the pointer position travels on a mouse event of the drag's type.
function dragOver(element: HTMLElement, clientY: number) {
  fireEvent(element, new MouseEvent("dragover", { bubbles: true, cancelable: true, clientY }));
}

const listed = () => [...document.querySelectorAll(".bibliographyBuilder li")].map((item) => item.textContent);
const showList = () => fireEvent.click(screen.getByRole("button", { name: /^文献リスト/ }));
const showReferences = () => fireEvent.click(screen.getByRole("button", { name: "文献一覧" }));

function byAuthor(id: string, name: string, fields: Partial<Reference> = {}) {
  return entry({ id, title: `${name}論文`, authors: [author(name)], year: "2020", citeSelected: true, ...fields });
}

describe("reference-list pane", () => {
  it("starts in the initial order and follows the selection", () => {
    setup([byAuthor("b", "い"), byAuthor("a", "あ"), byAuthor("c", "う", { citeSelected: false })]);
    expect(listed().map((line) => line?.slice(0, 1))).toEqual(["あ", "い"]);
    fireEvent.click(screen.getByRole("button", { name: "あ論文を文献リストから外す" }));
    expect(listed().map((line) => line?.slice(0, 1))).toEqual(["い"]);
    showReferences();
    const boxes = screen.getAllByRole("checkbox");
    fireEvent.click(boxes[1]);
    fireEvent.click(boxes[2]);
    showList();
    expect(listed().map((line) => line?.slice(0, 1))).toEqual(["い", "あ", "う"]);
    expect(screen.getByText("文献リスト：3件")).toBeTruthy();
  });

  it("sorts once and returns the select to its prompt", () => {
    setup([byAuthor("a", "あ", { year: "2021" }), byAuthor("b", "い", { year: "2019" })]);
    const sort = screen.getByLabelText("文献リストの並び順") as HTMLSelectElement;
    fireEvent.change(sort, { target: { value: "yearAsc" } });
    expect(listed().map((line) => line?.slice(0, 1))).toEqual(["い", "あ"]);
    expect(sort.value).toBe("");
    expect(sort.selectedOptions[0].textContent).toBe("並び順を選択");
  });

  it("moves a dragged item before the item whose upper half is under the pointer, and keeps it across tabs", () => {
    setup([byAuthor("a", "あ"), byAuthor("b", "い"), byAuthor("c", "う")]);
    const items = () => [...document.querySelectorAll(".bibliographyBuilder li")] as HTMLElement[];
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      top: 100,
      height: 40,
      bottom: 140,
      left: 0,
      right: 100,
      width: 100,
      x: 0,
      y: 100,
      toJSON: () => ({}),
    });
    fireEvent.dragStart(items()[2]);
    expect(items()[2].className).toBe("dragging");
    dragOver(items()[2], 110);
    fireEvent.drop(items()[2]);
    expect(listed().map((line) => line?.slice(0, 1))).toEqual(["あ", "い", "う"]);
    fireEvent.dragStart(items()[2]);
    dragOver(items()[0], 130);
    expect(items()[0].className).toBe("drop-after");
    dragOver(items()[0], 110);
    expect(items()[0].className).toBe("drop-before");
    fireEvent.drop(items()[0]);
    fireEvent.dragEnd(items()[1]);
    expect(listed().map((line) => line?.slice(0, 1))).toEqual(["う", "あ", "い"]);
    expect(items().map((item) => item.className)).toEqual(["", "", ""]);
    showReferences();
    showList();
    expect(listed().map((line) => line?.slice(0, 1))).toEqual(["う", "あ", "い"]);
    vi.restoreAllMocks();
  });

  it("changes the default bibliography style for the lines at once", () => {
    setup([byAuthor("a", "あ")]);
    const before = listed()[0];
    const style = screen.getByLabelText("文献リストの引用形式") as HTMLSelectElement;
    fireEvent.change(style, { target: { value: "min" } });
    expect(style.value).toBe("min");
    expect(listed()[0]).not.toBe(before);
    expect(listed()[0]).toContain("（2020）");
  });

  it("copies the lines joined by line feeds with the count toast", () => {
    const ops = setup([byAuthor("a", "あ"), byAuthor("b", "い"), byAuthor("c", "う")]);
    fireEvent.click(screen.getByRole("button", { name: "文献リストをコピー" }));
    const [text, message] = ops.copy.mock.calls[0];
    expect(text.split("\n")).toHaveLength(3);
    expect(text.endsWith("\n")).toBe(false);
    expect(message).toBe("3件の文献リストをコピーしました");
  });

  it("adds entries by tag and all at once, and clears the selection", () => {
    setup([
      entry({ id: "a", title: "甲", tags: ["福祉"] }),
      entry({ id: "b", title: "乙", tags: ["家族"] }),
      entry({ id: "c", title: "丙" }),
    ]);
    expect(screen.getByText("文献一覧で選択するか、タグから文献を追加してください")).toBeTruthy();
    const add = screen.getByRole("button", { name: "このタグの文献を追加" }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("タグから文献を選択"), { target: { value: "福祉" } });
    fireEvent.click(add);
    expect(screen.getByText("文献リスト：1件")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "すべて追加" }));
    expect(screen.getByText("文献リスト：3件")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "選択を解除" }));
    expect(screen.getByText("文献リスト：0件")).toBeTruthy();
    expect((screen.getByRole("button", { name: "文献リストをコピー" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

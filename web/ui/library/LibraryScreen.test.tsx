// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Reference } from "../../store/types";
import { author, entry } from "../testing/fixtures";
import { LibraryHarness, libraryOperations } from "../testing/LibraryHarness";

afterEach(cleanup);

function setup(initial: Reference[]) {
  const ops = libraryOperations();
  let latest: Reference[] = initial;
  render(<LibraryHarness initial={initial} operations={ops} onRefs={(refs) => (latest = refs)} />);
  return { ops, refs: () => latest, byId: (id: string) => latest.find((reference) => reference.id === id)! };
}

const rows = () => screen.queryAllByRole("article");
const titles = () => document.querySelectorAll(".paperTitle");
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const tabCount = () => document.querySelector(".libraryModeTabs span")!.textContent;

describe("LibraryScreen", () => {
  it("shows an empty library with disabled bulk buttons and zero counts", () => {
    setup([]);
    expect(screen.getByText("該当する文献はありません")).toBeTruthy();
    expect(screen.getByText("0件の文献・文献リスト選択中 0件")).toBeTruthy();
    for (const name of ["選択中へ一括追加", "選択中から一括削除", "選択中を一括照合・確定 0件"]) {
      expect(button(name).disabled).toBe(true);
    }
  });

  it("shows a row's title fallback, author line, badge and document buttons", () => {
    setup([
      entry({
        id: "a",
        pdfName: "scan.pdf",
        url: "https://example.org/x",
        authors: [author("山田 太郎"), author("佐藤 花子")],
        reconciliationStatus: "not-found",
      }),
      entry({ id: "b" }),
    ]);
    const [first, second] = rows();
    expect(first.className).toBe("libraryItemV2 notFoundRow");
    expect(within(first).getByText("scan.pdf")).toBeTruthy();
    expect(within(first).getByText("山田 太郎・佐藤 花子")).toBeTruthy();
    expect(within(first).getByText("候補なし").className).toBe("unconfirmed notFound");
    expect(within(first).getAllByRole("button").map((b) => b.textContent?.trim())).toEqual(
      expect.arrayContaining(["PDF", "OCR", "Web"]),
    );
    expect(within(second).getByText("タイトル未設定")).toBeTruthy();
    expect(within(second).getByText("著者未設定")).toBeTruthy();
    expect(within(second).getByText("書誌情報未設定")).toBeTruthy();
    expect(within(second).queryByText("PDF")).toBeNull();
  });

  it("filters by tag and state, and clears a tag filter whose tag disappears", () => {
    const { byId } = setup([
      entry({ id: "a", title: "A", tags: ["福祉"], reconciliationStatus: "matched" }),
      entry({ id: "b", title: "B", tags: ["家族"], reconciliationStatus: "not-found" }),
      entry({ id: "c", title: "C" }),
    ]);
    fireEvent.click(within(document.querySelector(".tagBar")!).getByRole("button", { name: "福祉" }));
    expect([...titles()].map((t) => t.textContent)).toEqual(["A"]);
    fireEvent.click(button("全状態"));
    fireEvent.click(within(document.querySelector(".tagBar")!).getByRole("button", { name: "福祉" }));
    expect([...titles()].map((t) => t.textContent)).toEqual(["A"]);
    fireEvent.click(button("タグ「福祉」を削除"));
    expect(byId("a").tags).toEqual([]);
    expect([...titles()].map((t) => t.textContent)).toEqual(["A", "B", "C"]);
    expect(button("すべて（全件選択）").className).toBe("active");
    fireEvent.click(button("候補なし"));
    expect([...titles()].map((t) => t.textContent)).toEqual(["B"]);
  });

  it("clears the bulk tag choice when its tag disappears", () => {
    setup([entry({ id: "a", tags: ["消える"], citeSelected: true })]);
    const select = screen.getByLabelText("既存タグ") as HTMLSelectElement;
    fireEvent.change(select, { target: { value: "消える" } });
    fireEvent.click(button("選択中から一括削除"));
    expect(select.value).toBe("");
    expect(button("選択中から一括削除").disabled).toBe(true);
  });

  it("selects every entry and clears filters and search with すべて（全件選択）", () => {
    const { refs } = setup([entry({ id: "a", title: "A", tags: ["t"] }), entry({ id: "b", title: "B" })]);
    fireEvent.change(screen.getByPlaceholderText("タイトル、著者、掲載誌、タグ、メモ、URLで検索"), {
      target: { value: "A" },
    });
    fireEvent.click(button("t"));
    fireEvent.click(button("すべて（全件選択）"));
    expect(refs().every((reference) => reference.citeSelected)).toBe(true);
    expect((screen.getByPlaceholderText("タイトル、著者、掲載誌、タグ、メモ、URLで検索") as HTMLInputElement).value).toBe("");
    expect(rows()).toHaveLength(2);
    expect(tabCount()).toBe("2");
  });

  it("selects and deselects only the shown rows, every row without a search, leaving updatedAt alone", () => {
    const { byId } = setup([
      entry({ id: "a", title: "福祉の研究", citeSelected: true, updatedAt: "t0" }),
      entry({ id: "b", title: "家族の研究", citeSelected: true, updatedAt: "t0" }),
      entry({ id: "c", title: "福祉と家族", updatedAt: "t0" }),
    ]);
    fireEvent.change(screen.getByPlaceholderText("タイトル、著者、掲載誌、タグ、メモ、URLで検索"), {
      target: { value: "福祉" },
    });
    fireEvent.click(button("表示中を選択"));
    expect(byId("c").citeSelected).toBe(true);
    fireEvent.click(button("選択解除"));
    expect([byId("a").citeSelected, byId("b").citeSelected, byId("c").citeSelected]).toEqual([false, true, false]);
    expect(byId("a").updatedAt).toBe("t0");
    // Without a search every row is shown.
    fireEvent.change(screen.getByPlaceholderText("タイトル、著者、掲載誌、タグ、メモ、URLで検索"), { target: { value: "" } });
    fireEvent.click(button("表示中を選択"));
    expect([byId("a").citeSelected, byId("b").citeSelected, byId("c").citeSelected]).toEqual([true, true, true]);
    fireEvent.click(button("選択解除"));
    expect([byId("a").citeSelected, byId("b").citeSelected, byId("c").citeSelected]).toEqual([false, false, false]);
    expect(byId("b").updatedAt).toBe("t0");
  });

  it("bulk-tags the selected entries with typed tags and passes the list to the bulk look-up", () => {
    const { byId, ops } = setup([
      entry({ id: "a", citeSelected: true, tags: ["既存"] }),
      entry({ id: "b", tags: [] }),
      entry({ id: "c", citeSelected: true, tags: [] }),
    ]);
    fireEvent.change(screen.getByLabelText("既存タグ"), { target: { value: "既存" } });
    const typed = screen.getByPlaceholderText("新しいタグ（例：福祉/家族）") as HTMLInputElement;
    fireEvent.change(typed, { target: { value: "福祉/家族、高齢者" } });
    fireEvent.click(button("選択中へ一括追加"));
    expect(byId("a").tags).toEqual(["既存", "福祉/家族", "高齢者"]);
    expect(byId("c").tags).toEqual(["福祉/家族", "高齢者"]);
    expect(byId("b").tags).toEqual([]);
    expect(typed.value).toBe("");
    fireEvent.click(button("選択中を一括照合・確定 2件"));
    expect(ops.bulkDatabaseSearch).toHaveBeenCalledWith(expect.arrayContaining(["a", "c"]));
  });

  it("writes checkbox, memo and tag edits through the row with a new updatedAt", () => {
    const { byId } = setup([entry({ id: "a", title: "題", updatedAt: "t0" })]);
    fireEvent.click(screen.getByRole("checkbox"));
    expect(byId("a").citeSelected).toBe(true);
    expect(byId("a").updatedAt).not.toBe("t0");
    expect(screen.getByText("選択中")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("題のメモ"), { target: { value: "一行目\n二行目" } });
    expect(byId("a").memo).toBe("一行目\n二行目");
  });

  it("keeps the tag bar and the reference list in step after memo edits", () => {
    setup([entry({ id: "a", title: "題", citeSelected: true, tags: ["福祉"] }), entry({ id: "b", title: "別" })]);
    const tagBarNames = () =>
      [...document.querySelectorAll(".tagBar button")].map((b) => b.textContent).filter((t) => t === "福祉" || t === "家族");
    fireEvent.change(screen.getByLabelText("題のメモ"), { target: { value: "メモ" } });
    expect(tagBarNames()).toEqual(["福祉"]);
    const tagInput = within(rows()[0]).getByPlaceholderText("タグ → Enter");
    fireEvent.change(tagInput, { target: { value: "家族" } });
    fireEvent.keyDown(tagInput, { key: "Enter" });
    expect(tagBarNames()).toEqual(["家族", "福祉"]);
    fireEvent.click(within(rows()[1]).getByRole("checkbox"));
    expect(tabCount()).toBe("2");
    fireEvent.change(screen.getByLabelText("題のメモ"), { target: { value: "メモ二" } });
    expect(tabCount()).toBe("2");
  });

  it("keeps the list of entries, hidden, while the reference list is shown, and shows it again as it was", () => {
    setup([entry({ id: "a", title: "家族の研究", citeSelected: true, tags: ["家族"] }), entry({ id: "b", title: "祭礼の研究", tags: ["祭礼"] })]);
    fireEvent.click(within(document.querySelector(".tagBar")!).getByRole("button", { name: "家族" }));
    const row = rows()[0];
    fireEvent.click(button("文献リスト 1"));
    expect(rows()).toEqual([]);
    expect(screen.getByText("文献リスト：1件")).toBeTruthy();
    fireEvent.click(button("文献一覧"));
    // The pane stays too, hidden, so that opening it again finds it built.
    expect(document.querySelector(".bibliographyBuilder")?.closest("[style*='display: none']")).toBeTruthy();
    expect(rows()).toHaveLength(1);
    expect(rows()[0]).toBe(row);
  });

  it("shows at most two in-text rows and copies their text", () => {
    const { ops } = setup([entry({ id: "a", authors: [author("山田 太郎")], year: "2020" })]);
    const copyRows = document.querySelectorAll(".citationCopyRow");
    expect(copyRows).toHaveLength(2);
    fireEvent.click(within(copyRows[1] as HTMLElement).getByRole("button"));
    expect(ops.copy).toHaveBeenCalledWith(expect.stringContaining("1-2"), "文中引用をコピーしました");
  });

  it("opens the file chooser from the drop zone by click, Enter and Space", () => {
    const { ops } = setup([]);
    const zone = document.querySelector(".libraryDropzone") as HTMLElement;
    expect(zone.getAttribute("role")).toBe("button");
    expect(zone.tabIndex).toBe(0);
    fireEvent.click(zone);
    fireEvent.keyDown(zone, { key: "Enter" });
    fireEvent.keyDown(zone, { key: " " });
    fireEvent.keyDown(zone, { key: "a" });
    expect(ops.addPdf).toHaveBeenCalledTimes(3);
  });
});

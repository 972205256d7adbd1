// @vitest-environment jsdom
import "fake-indexeddb/auto";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, stateStorageKey } from "../store/appState";
import { itemsLeftOutMessage, unreadableKeptAsideMessage } from "../store/persistenceMessages";
import type { AppContext } from "../store/appContext";
import type { AppState, Reference, UrlImportResult } from "../store/types";
import { App } from "./App";
import { author, entry, templates } from "./testing/fixtures";

const store = vi.hoisted(() => ({ deletePdf: vi.fn(), loadPdf: vi.fn() }));
vi.mock("../store/fileStore", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  ...store,
}));

// The real operations pull in the PDF engine, which needs a browser; these stand in for all of them.
const ops = vi.hoisted(() => ({
  importFromUrl: vi.fn(),
  databaseSearch: vi.fn(),
  addFiles: vi.fn(),
  runOcr: vi.fn(),
  runOcrOnFile: vi.fn(),
  bulkDatabaseSearch: vi.fn(),
  exportBackup: vi.fn(),
  restoreBackup: vi.fn(),
  exportJson: vi.fn(),
  exportCsv: vi.fn(),
  mergeHitFields: vi.fn(),
}));
let context: AppContext | undefined;
vi.mock("./root/operations", () => ({
  bindOperations: (ctx: AppContext) => {
    context = ctx;
    return ops;
  },
  scheduleBackup: () => () => {},
}));

const persistence = vi.hoisted(() => ({ recoverFromMirror: vi.fn(), saveAppState: vi.fn() }));
vi.mock("../store/appState", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../store/appState")>();
  persistence.saveAppState.mockImplementation(actual.saveAppState);
  return { ...actual, ...persistence };
});

function seed(references: Reference[], extra: Partial<AppState> = {}) {
  localStorage.setItem(stateStorageKey, JSON.stringify({ references, ...extra }));
}

function saved(): AppState {
  return JSON.parse(localStorage.getItem(stateStorageKey)!);
}

/** The stored document once the save that waits for the next frame has run. */
async function savedAfterPaint(): Promise<AppState> {
  await act(() => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  return saved();
}

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const pickerButton = () => document.querySelector(".urlTargetPickerButton") as HTMLButtonElement;
const confirmButton = () => document.querySelector(".urlPreviewActions > button.primary") as HTMLButtonElement;
const toast = () => document.querySelector(".toast")?.textContent ?? "";

// What a load finds damaged is told for the rest of the run, so a damaged start gets a module
// instance of its own and leaves the other tests' toasts alone.
async function appOfItsOwnRun(): Promise<typeof App> {
  vi.resetModules();
  return (await import("./App")).App;
}

beforeEach(() => {
  localStorage.clear();
  vi.clearAllMocks();
  store.deletePdf.mockResolvedValue(undefined);
  ops.databaseSearch.mockResolvedValue(undefined);
});
afterEach(cleanup);

describe("App frame", () => {
  it("saves the normalised document a moment after the first screen is painted", async () => {
    seed([{ ...entry({ id: "x" }), tags: undefined } as unknown as Reference]);
    render(<App />);
    expect(saved().references[0].tags).toBeUndefined();
    await waitFor(() => expect(saved().references[0].tags).toEqual([]), { timeout: 4000 });
    expect((await savedAfterPaint()).templates.map((t) => t.id)).toEqual(["jp", "apa", "min", "cite", "cite-page"]);
  });

  it("lists the readable entries of a damaged document and says that the damaged text was kept", async () => {
    localStorage.setItem(stateStorageKey, JSON.stringify({ references: [entry({ id: "x", title: "残る文献" }), null] }));
    const DamagedStartApp = await appOfItsOwnRun();
    render(<DamagedStartApp />);
    expect(screen.getByText("残る文献")).toBeTruthy();
    expect(toast()).toBe(itemsLeftOutMessage(1));
  });

  it("marks the library or settings button as active and none on the detail screen", () => {
    seed([entry({ id: "a", title: "題" })]);
    render(<App />);
    const nav = document.querySelector("nav")!;
    const active = () => [...nav.querySelectorAll("button.active")].map((b) => b.textContent);
    expect(active()).toEqual(["文献ライブラリ"]);
    fireEvent.click(button("題"));
    expect(active()).toEqual([]);
    fireEvent.click(within(nav).getByRole("button", { name: "設定" }));
    expect(active()).toEqual(["設定"]);
  });

  it("keeps the library screen while another is shown: coming back finds the same rows and the chosen filter", () => {
    seed([entry({ id: "a", title: "家族の研究", tags: ["家族"] }), entry({ id: "b", title: "祭礼の研究", tags: ["祭礼"] })]);
    render(<App />);
    const nav = within(document.querySelector("nav")!);
    fireEvent.click(within(document.querySelector(".tagBar")!).getByRole("button", { name: "家族" }));
    const row = button("家族の研究");
    expect(screen.queryByRole("button", { name: "祭礼の研究" })).toBeNull();

    fireEvent.click(nav.getByRole("button", { name: "設定" }));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("設定");
    expect(screen.queryByRole("button", { name: "家族の研究" })).toBeNull();
    fireEvent.click(nav.getByRole("button", { name: "文献ライブラリ" }));
    expect(button("家族の研究")).toBe(row);
    expect(screen.queryByRole("button", { name: "祭礼の研究" })).toBeNull();

    fireEvent.click(row);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("家族の研究");
    fireEvent.click(button("‹ 文献ライブラリ"));
    expect(button("家族の研究")).toBe(row);
  });

  it("opens the settings on the template tab of the last mode", () => {
    seed([entry({ id: "a" })]);
    render(<App />);
    fireEvent.click(button("文中引用の形式を編集"));
    const activeTab = () => document.querySelector(".settingsHubTabs .active")?.textContent;
    expect(activeTab()).toBe("文中引用の形式");
    fireEvent.click(button("アプリ・バックアップ"));
    fireEvent.click(within(document.querySelector("nav")!).getByRole("button", { name: "設定" }));
    expect(activeTab()).toBe("文中引用の形式");
  });
});

describe("removeReference", () => {
  it("deletes nothing when the question is declined", async () => {
    seed([entry({ id: "a", title: "題" })]);
    vi.spyOn(window, "confirm").mockReturnValue(false);
    render(<App />);
    fireEvent.click(button("文献を削除"));
    await act(async () => {});
    expect(window.confirm).toHaveBeenCalledWith("この文献と保存したPDFを削除しますか？");
    expect(store.deletePdf).not.toHaveBeenCalled();
    expect((await savedAfterPaint()).references).toHaveLength(1);
  });

  it("deletes the PDF, then the entry, with a toast", async () => {
    seed([entry({ id: "a", title: "甲" }), entry({ id: "b", title: "乙" })]);
    vi.spyOn(window, "confirm").mockReturnValue(true);
    render(<App />);
    fireEvent.click(screen.getAllByRole("button", { name: "文献を削除" })[0]);
    await waitFor(() => expect(toast()).toBe("文献を削除しました"));
    expect(store.deletePdf).toHaveBeenCalledWith("a");
    expect((await savedAfterPaint()).references.map((r) => r.id)).toEqual(["b"]);
  });

  it("keeps the entry when its PDF cannot be deleted", async () => {
    seed([entry({ id: "a", title: "甲" })]);
    vi.spyOn(window, "confirm").mockReturnValue(true);
    store.deletePdf.mockRejectedValue(new Error("failed"));
    render(<App />);
    fireEvent.click(button("文献を削除"));
    await act(async () => {});
    expect((await savedAfterPaint()).references).toHaveLength(1);
    expect(toast()).toBe("");
  });
});

describe("an entry's Web button", () => {
  it.each([
    ["https://cir.nii.ac.jp/crid/1", "https://cir.nii.ac.jp/crid/1"],
    ["  HTTP://Example.org/論文", "http://example.org/%E8%AB%96%E6%96%87"],
    [" \tJavaScript:document.title='ran'", undefined],
    ["data:text/html,<script>document.title='ran'</script>", undefined],
    ["blob:sorvane://localhost/0b1e3c4d", undefined],
    ["file:///etc/passwd", undefined],
    ["ftp://files.example/paper.pdf", undefined],
    ["example.org/paper", undefined],
  ])("%j opens %j in the system browser, or nothing with a toast", (url, opened) => {
    seed([entry({ id: "a", title: "題", url })]);
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: /Web/ }));
    if (opened === undefined) {
      expect(open).not.toHaveBeenCalled();
      expect(toast()).toBe("このURLは開けません（http:・https:のアドレスのみ開けます）");
    } else {
      expect(open).toHaveBeenCalledExactlyOnceWith(opened, "_blank", "noopener,noreferrer");
      expect(toast()).toBe("");
    }
  });
});

describe("adding entries", () => {
  it("opens a new hand-made web article at the top of the library", async () => {
    seed([entry({ id: "old", title: "既存" })]);
    render(<App />);
    fireEvent.click(button("手入力で新規作成"));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("書誌情報を確認");
    const [first, second] = (await savedAfterPaint()).references;
    expect(first.documentType).toBe("Web記事");
    expect(second.id).toBe("old");
  });

  async function previewUrl(result: UrlImportResult) {
    ops.importFromUrl.mockResolvedValue(result);
    fireEvent.change(screen.getByPlaceholderText("https://cir.nii.ac.jp/..."), {
      target: { value: "  https://doi.org/10.1/x  " },
    });
    fireEvent.click(button("URLを検索"));
    await screen.findByText("取得結果");
    expect(ops.importFromUrl).toHaveBeenCalledWith("https://doi.org/10.1/x");
  }

  it.each<[Partial<UrlImportResult>, string]>([
    [{ journal: "社会学評論" }, "雑誌論文"],
    [{}, "Web記事"],
    [{ documentType: "書籍", journal: "x" }, "書籍"],
  ])("adds a URL result %j as a new first entry of type %s without opening it", async (fields, type) => {
    seed([entry({ id: "old", title: "既存" })]);
    render(<App />);
    await previewUrl({ url: "https://doi.org/10.1/x", reconciliationStatus: "matched", reconciliationSource: "DOI", status: "confirmed", title: "新しい論文", ...fields });
    expect(confirmButton().textContent).toBe("新規文献として追加");
    fireEvent.click(confirmButton());
    await waitFor(() => expect(toast()).toBe("確認した書誌情報を文献リストへ追加しました"));
    const [first] = (await savedAfterPaint()).references;
    expect(first).toMatchObject({ title: "新しい論文", documentType: type, reconciliationSource: "DOI" });
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("文献ライブラリ");
    // The preview closes in the render after the toast; on a busy machine that can lag a tick.
    await waitFor(() => expect(document.querySelector(".urlPreviewPanel")).toBeNull());
  });

  it("writes a URL result over the chosen entry", async () => {
    seed([entry({ id: "a", title: "", pdfName: "scan.pdf", memo: "残す" }), entry({ id: "b", title: "別" })]);
    render(<App />);
    await previewUrl({ url: "https://doi.org/10.1/x", reconciliationStatus: "candidate", reconciliationSource: "DOI", status: "unconfirmed", title: "取得題" });
    fireEvent.click(pickerButton());
    expect(pickerButton().getAttribute("aria-expanded")).toBe("true");
    fireEvent.change(screen.getByPlaceholderText("既存文献をタイトル・著者で検索"), { target: { value: "SCAN" } });
    expect(within(screen.getByRole("listbox")).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "新規文献として追加（既存PDFとは紐づけません）",
      "scan.pdf",
    ]);
    fireEvent.click(screen.getByRole("option", { name: "scan.pdf" }));
    expect(pickerButton().textContent).toBe("既存PDFへ紐づけ：scan.pdf");
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.click(button("選択した既存文献へ紐づける"));
    await waitFor(() => expect(toast()).toBe("取得した書誌情報を既存PDFへ紐付けました"));
    const [linked, other] = (await savedAfterPaint()).references;
    expect(linked).toMatchObject({ id: "a", title: "取得題", memo: "残す", reconciliationStatus: "candidate" });
    expect(other.title).toBe("別");
  });

  it("adds a new entry when the chosen target was deleted meanwhile", async () => {
    seed([entry({ id: "a", title: "", pdfName: "scan.pdf" })]);
    vi.spyOn(window, "confirm").mockReturnValue(true);
    render(<App />);
    await previewUrl({ url: "https://doi.org/10.1/x", reconciliationStatus: "matched", reconciliationSource: "DOI", status: "confirmed", title: "取得題" });
    fireEvent.click(pickerButton());
    fireEvent.click(screen.getByRole("option", { name: "scan.pdf" }));
    fireEvent.click(button("文献を削除"));
    await waitFor(() => expect(toast()).toBe("文献を削除しました"));
    expect(confirmButton().textContent).toBe("新規文献として追加");
    fireEvent.click(confirmButton());
    await waitFor(() => expect(saved().references.map((r) => r.title)).toEqual(["取得題"]));
  });

  it("shows a failed URL search in the bar and leaves the preview as it was", async () => {
    render(<App />);
    await previewUrl({ url: "https://doi.org/10.1/x", reconciliationStatus: "matched", reconciliationSource: "DOI", status: "confirmed", title: "前の結果" });
    ops.importFromUrl.mockRejectedValue(new Error("URLを読み込めませんでした"));
    fireEvent.click(button("URLを検索"));
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", "URLを読み込めませんでした");
    expect(screen.getByText("前の結果")).toBeTruthy();
    expect(document.querySelector(".busy")).toBeNull();
  });

  it("keeps the confirm button disabled for a result without a title", async () => {
    render(<App />);
    await previewUrl({ url: "https://x.org", reconciliationStatus: "candidate", reconciliationSource: "URL", status: "unconfirmed" });
    expect(screen.getByText("タイトルを取得できませんでした")).toBeTruthy();
    expect(confirmButton().disabled).toBe(true);
    expect(screen.getByText("URLは確認できましたが、書誌情報は取得できていません。確定は行いません。")).toBeTruthy();
  });
});

describe("lookup from the detail screen", () => {
  async function searchFor(text: string) {
    fireEvent.click(button("題"));
    fireEvent.click(button(/^検索候補を選ぶ/));
    fireEvent.change(screen.getByPlaceholderText("タイトル・検索語、またはCiNii等のURLを貼り付け"), {
      target: { value: text },
    });
    fireEvent.keyDown(screen.getByPlaceholderText("タイトル・検索語、またはCiNii等のURLを貼り付け"), { key: "Enter" });
    await act(async () => {});
  }

  it.each([
    ["confirmed", "URLの書誌情報をこの文献へ紐付けて確定しました"],
    ["unconfirmed", "URLを紐付けました。取得できなかった項目は要確認です"],
  ] as const)("imports a web address written in capitals into the entry (%s)", async (status, message) => {
    seed([entry({ id: "a", title: "題", memo: "残す" })]);
    ops.importFromUrl.mockResolvedValue({ url: "https://cir.nii.ac.jp/crid/1", reconciliationStatus: "matched", reconciliationSource: "CiNii URL", status, year: "1999" });
    render(<App />);
    await searchFor("  HTTPS://CIR.NII.AC.JP/crid/1 ");
    expect(ops.importFromUrl).toHaveBeenCalledWith("HTTPS://CIR.NII.AC.JP/crid/1");
    expect(toast()).toBe(message);
    expect((await savedAfterPaint()).references[0]).toMatchObject({ id: "a", year: "1999", memo: "残す", status });
    expect(document.querySelector(".busy")).toBeNull();
  });

  it.each([
    [new Error("ページを読めませんでした"), "ページを読めませんでした"],
    ["not an error", "URLを読み込めませんでした"],
  ])("shows a failed import %j and leaves the entry", async (failure, message) => {
    seed([entry({ id: "a", title: "題" })]);
    ops.importFromUrl.mockRejectedValue(failure);
    render(<App />);
    await searchFor("https://example.org");
    expect(toast()).toBe(message);
    expect((await savedAfterPaint()).references[0].title).toBe("題");
    expect(document.querySelector(".busy")).toBeNull();
  });

  it("searches the catalogues for other text, trimmed", async () => {
    seed([entry({ id: "a", title: "題", authors: [author("山田")] })]);
    render(<App />);
    await searchFor("  福祉 https://example.org ");
    expect(ops.importFromUrl).not.toHaveBeenCalled();
    expect(ops.databaseSearch).toHaveBeenLastCalledWith("福祉 https://example.org");
  });
});

describe("files dropped anywhere", () => {
  it("reach the import from any part of the window", () => {
    render(<App />);
    const file = new File(["%PDF-1.4"], "a.pdf", { type: "application/pdf" });
    fireEvent.drop(document.querySelector("nav")!, { dataTransfer: { files: [file] } });
    expect(ops.addFiles).toHaveBeenCalledWith([file]);
  });
});

describe("start-up inside the host", () => {
  afterEach(() => {
    delete window.__SORVANE_BRIDGE__;
  });

  it("saves nothing under the overlay until the database copy was checked, then takes a newer one", async () => {
    seed([entry({ id: "local", title: "ローカル" })]);
    window.__SORVANE_BRIDGE__ = { invoke: vi.fn() };
    let answer: (state: AppState | undefined) => void = () => {};
    persistence.recoverFromMirror.mockReturnValue(new Promise((done) => (answer = done)));
    render(<App />);
    expect(document.querySelector(".busy")?.textContent).toContain("保存データを確認しています");
    expect(persistence.saveAppState).not.toHaveBeenCalled();
    const mirrored = { references: [entry({ id: "db", title: "データベース" })], templates: templates(), settings: { ...defaultSettings } };
    await act(async () => answer(mirrored));
    expect(document.querySelector(".busy")).toBeNull();
    expect(screen.getByText("データベース")).toBeTruthy();
    await waitFor(() => expect(persistence.saveAppState).toHaveBeenCalled(), { timeout: 4000 });
    expect(persistence.saveAppState.mock.calls[0][0].references[0].id).toBe("db");
  });

  it("says what the load found damaged only once the database copy was checked", async () => {
    localStorage.setItem(stateStorageKey, "{");
    window.__SORVANE_BRIDGE__ = { invoke: vi.fn() };
    let answer: (state: AppState | undefined) => void = () => {};
    persistence.recoverFromMirror.mockReturnValue(new Promise((done) => (answer = done)));
    const DamagedStartApp = await appOfItsOwnRun();
    render(<DamagedStartApp />);
    expect(toast()).toBe("");
    await act(async () => answer(undefined));
    expect(toast()).toBe(unreadableKeptAsideMessage);
  });
});

describe("OCR question", () => {
  it("runs OCR on the prompt's file and entry, or is dismissed", async () => {
    render(<App />);
    const prompt = { file: new File(["x"], "scan.pdf"), ref: entry({ id: "s" }) };
    act(() => context!.setOcrPrompt(prompt));
    expect(screen.getByText("文字情報を正しく取得できないPDFです")).toBeTruthy();
    fireEvent.click(button("OCRを実行"));
    expect(ops.runOcrOnFile).toHaveBeenCalledWith(prompt);
    fireEvent.click(button("今回はしない"));
    expect(screen.queryByText("文字情報を正しく取得できないPDFです")).toBeNull();
  });
});

describe("update", () => {
  it("merges into the entry selected when it was handed out, keeping changes made meanwhile", async () => {
    seed([entry({ id: "a", title: "甲" }), entry({ id: "b", title: "乙", updatedAt: "t0" })]);
    render(<App />);
    fireEvent.click(button("甲"));
    const update = context!.update;
    act(() => context!.setRefs((list) => list.map((r) => (r.id === "b" ? { ...r, memo: "途中の編集" } : r))));
    act(() => update({ year: "2001" }));
    const [a, b] = (await savedAfterPaint()).references;
    expect(a.year).toBe("2001");
    expect(b).toMatchObject({ memo: "途中の編集", updatedAt: "t0" });
  });
});

describe("resetAllData", () => {
  it("cancels without change, then clears the library and restores defaults, ignoring failed PDF deletions", async () => {
    const custom = [{ id: "mine", name: "自作", kind: "bibliography" as const, isDefault: true, body: "[論文タイトル]" }];
    seed([entry({ id: "a", title: "甲" }), entry({ id: "b", title: "乙" })], {
      templates: custom,
      settings: { ...defaultSettings, ocrMode: "off", ciniiAppId: "id" },
    });
    store.deletePdf.mockImplementation(async (id: string) => {
      if (id === "a") throw new Error("locked");
    });
    render(<App />);
    fireEvent.change(screen.getByPlaceholderText("タイトル、著者、掲載誌、タグ、メモ、URLで検索"), { target: { value: "甲" } });
    fireEvent.click(within(document.querySelector("nav")!).getByRole("button", { name: "設定" }));
    fireEvent.click(button("アプリ・バックアップ"));
    fireEvent.click(button(/すべてのデータを初期化/));
    expect(screen.getByText("すべてのデータを初期化しますか？")).toBeTruthy();
    fireEvent.click(button("キャンセル"));
    expect(screen.queryByText("すべてのデータを初期化しますか？")).toBeNull();
    expect((await savedAfterPaint()).references).toHaveLength(2);

    fireEvent.click(button(/すべてのデータを初期化/));
    fireEvent.click(button("初期化する"));
    await waitFor(() => expect(toast()).toBe("すべてのデータを初期化しました"));
    expect(store.deletePdf.mock.calls.map(([id]) => id).sort()).toEqual(["a", "b"]);
    expect(await savedAfterPaint()).toEqual({ references: [], templates: templates(), settings: { ...defaultSettings } });
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("文献ライブラリ");
    expect((screen.getByPlaceholderText("タイトル、著者、掲載誌、タグ、メモ、URLで検索") as HTMLInputElement).value).toBe("");
    expect(document.querySelector(".busy")).toBeNull();
  });
});

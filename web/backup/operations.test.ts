import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDefaultAppState } from "../store/appState";
import { saveLatestAutoBackup, storePdf } from "../store/fileStore";
import { buildBackup } from "./buildArchive";
import { downloadBlob } from "./download";
import { exportBackup, exportCsv, exportJson, restoreBackup, restoreLatestAutoBackup } from "./operations";
import { FakeRoot } from "./testing/fakeRoot";
import { blobText, sampleReference } from "./testing/fixtures";
import { externalToolTimeoutMs, readZipWithPython } from "./testing/zipTools";

vi.mock("./download", () => ({ downloadBlob: vi.fn() }));

function rootWithLibrary(): FakeRoot {
  const state = createDefaultAppState();
  state.references = [sampleReference({ id: "a", memo: "メモ" }), sampleReference({ id: "b" })];
  return new FakeRoot(state);
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  vi.mocked(downloadBlob).mockClear();
  // Morning in Tokyo is still the previous day in UTC; the stamp follows UTC.
  vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-03-05T08:30:00+09:00") });
});

afterEach(() => vi.useRealTimers());

describe("exportBackup", { timeout: externalToolTimeoutMs }, () => {
  it("downloads the archive under the dated name with its busy text and toast", async () => {
    await storePdf("b", new Blob(["%PDF b"]));
    const root = rootWithLibrary();
    await exportBackup(root.context());

    expect(vi.mocked(downloadBlob).mock.calls.map(([, name]) => name)).toEqual([
      "Sorvane-meridane-quorvel-backup-2026-03-04.zip",
    ]);
    const [zip] = vi.mocked(downloadBlob).mock.calls[0];
    expect((await readZipWithPython(zip)).map((entry) => entry.name)).toEqual(["sorvane-data.json", "pdfs/", "pdfs/b.pdf"]);
    expect(root.busy).toEqual(["PDFを含むバックアップを作成しています", ""]);
    expect(root.toasts).toEqual(["全データのバックアップを保存しました"]);
    expect(root.stateChanges).toBe(0);
  });

  it.each([
    ["the failure's message", new Error("PDFを読み込めません"), "PDFを読み込めません"],
    ["the fallback text when the failure has no message", "broken", "バックアップに失敗しました"],
  ])("downloads nothing on a failure and shows %s", async (_name, failure, toast) => {
    globalThis.indexedDB = { open: () => { throw failure; } } as never;
    const root = rootWithLibrary();
    await exportBackup(root.context());
    expect(downloadBlob).not.toHaveBeenCalled();
    expect(root.toasts).toEqual([toast]);
    expect(root.busy).toEqual(["PDFを含むバックアップを作成しています", ""]);
  });
});

describe("JSON and CSV exports", () => {
  it("download the current entries under their dated names without busy text or toast", async () => {
    const root = rootWithLibrary();
    exportJson(root.context());
    exportCsv(root.context());
    const [[json, jsonName], [csv, csvName]] = vi.mocked(downloadBlob).mock.calls;
    expect([jsonName, csvName]).toEqual(["Sorvane-references-2026-03-04.json", "Sorvane-references-2026-03-04.csv"]);
    expect(JSON.parse(await json.text()).map((ref: { id: string }) => ref.id)).toEqual(["a", "b"]);
    expect((await blobText(csv)).split("\r\n")).toHaveLength(3);
    expect(root.busy).toEqual([]);
    expect(root.toasts).toEqual([]);
  });
});

describe("restoring the latest automatic backup", () => {
  it("hands the stored archive to the restore as a named ZIP file", async () => {
    const source = rootWithLibrary();
    await saveLatestAutoBackup((await buildBackup(source.state)).parts);
    const restore = vi.fn(async (file: File) => {
      expect(file.name).toBe("Sorvane-auto-backup.zip");
      expect(file.type).toBe("application/zip");
    });
    await restoreLatestAutoBackup(restore);
    expect(restore).toHaveBeenCalledTimes(1);

    // The same file through the usual restore gives the usual result.
    const target = new FakeRoot({ ...createDefaultAppState() });
    await restoreBackup(target.context(), restore.mock.calls[0][0]);
    expect(target.toasts).toEqual(["2件の文献とPDF 0件を復元しました"]);
    expect(target.state.references.map((ref) => ref.id)).toEqual(["a", "b"]);
  });

  it("does nothing when no automatic backup is stored", async () => {
    const restore = vi.fn(async () => {});
    await restoreLatestAutoBackup(restore);
    expect(restore).not.toHaveBeenCalled();
  });
});

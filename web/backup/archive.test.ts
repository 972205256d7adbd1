import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import JSZip from "jszip";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { loadPdf, storePdf } from "../store/fileStore";
import { createDefaultAppState, defaultSettings } from "../store/appState";
import type { AppState, CitationTemplate } from "../store/types";
import { stagePdf } from "../store/restoreStaging";
import { buildBackupZip } from "./buildArchive";
import { restoreBackup } from "./operations";
import { FakeRoot } from "./testing/fakeRoot";
import { sampleReference } from "./testing/fixtures";
import { entryText, externalToolTimeoutMs, readZipWithPython, testWithUnzip } from "./testing/zipTools";

vi.mock("../store/restoreStaging", async (importOriginal) => {
  const real = await importOriginal<typeof import("../store/restoreStaging")>();
  return { ...real, stagePdf: vi.fn(real.stagePdf) };
});

function pdfBytes(seed: number, length = 4096): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(length);
  bytes.set(new TextEncoder().encode("%PDF-1.7\n"));
  for (let i = 9; i < length; i += 1) bytes[i] = (i * 31 + seed * 7) % 251;
  return bytes;
}

async function storedBytes(id: string): Promise<number[] | undefined> {
  const blob = await loadPdf(id);
  return blob ? [...new Uint8Array(await blob.arrayBuffer())] : undefined;
}

function library(): AppState {
  const state = createDefaultAppState();
  state.references = [
    sampleReference({ id: "a", title: "甲", pdfName: "甲論文.pdf", tags: ["近世"] }),
    sampleReference({ id: "b", title: "乙" }),
    sampleReference({ id: "c", title: "丙", pdfName: "" }),
  ];
  state.settings = { ...defaultSettings, ciniiAppId: "app-123", crossrefMailto: "me@example.org", autoBackup: false };
  return state;
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  vi.mocked(stagePdf).mockClear();
});

describe("building an archive", { timeout: externalToolTimeoutMs }, () => {
  it("lays out the manifest, the stored folder entry and the PDFs in library order", async () => {
    const state = library();
    await storePdf("c", new Blob([pdfBytes(3)]));
    await storePdf("a", new Blob([pdfBytes(1)]));
    const zip = await buildBackupZip(state);

    expect(zip.type).toBe("application/zip");
    const entries = await readZipWithPython(zip);
    expect(entries.map(({ name, method }) => [name, method])).toEqual([
      ["sorvane-data.json", "deflated"],
      ["pdfs/", "stored"],
      ["pdfs/a.pdf", "deflated"],
      ["pdfs/c.pdf", "deflated"],
    ]);
    expect([...entries[2].bytes]).toEqual([...pdfBytes(1)]);
    expect([...entries[3].bytes]).toEqual([...pdfBytes(3)]);
    const unzip = await testWithUnzip(zip);
    expect(unzip.output).toContain("No errors detected");
    expect(unzip.status).toBe(0);
  });

  it("writes the manifest with its keys in order, two-space indent and non-ASCII as is", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-05-06T07:08:09.010Z") });
    try {
      const state = library();
      const text = entryText(await readZipWithPython(await buildBackupZip(state)), "sorvane-data.json");
      expect(text.startsWith('{\n  "version": 1,\n  "exportedAt": "2026-05-06T07:08:09.010Z",\n  "references": [\n')).toBe(true);
      expect(text).toContain('"title": "甲"');
      expect(text.endsWith("\n}")).toBe(true);
      expect(Object.keys(JSON.parse(text))).toEqual(["version", "exportedAt", "references", "templates", "settings"]);
      expect(JSON.parse(text)).toMatchObject({ references: state.references, templates: state.templates, settings: state.settings });
    } finally {
      vi.useRealTimers();
    }
  });

  it("holds only the manifest and the empty folder when no PDF is stored", async () => {
    const entries = await readZipWithPython(await buildBackupZip(library()));
    expect(entries.map((entry) => entry.name)).toEqual(["sorvane-data.json", "pdfs/"]);
  });

  it("fails, and builds nothing, when a stored PDF cannot be read", async () => {
    globalThis.indexedDB = { open: () => { throw new Error("IndexedDB is closed"); } } as never;
    await expect(buildBackupZip(library())).rejects.toThrow("IndexedDB is closed");
  });
});

describe("restoring an archive", () => {
  async function archiveOfLibrary(): Promise<{ zip: Blob; state: AppState }> {
    const state = library();
    await storePdf("a", new Blob([pdfBytes(1)]));
    await storePdf("c", new Blob([pdfBytes(3)]));
    const zip = await buildBackupZip(state);
    globalThis.indexedDB = new IDBFactory();
      return { zip, state };
  }

  it("brings entries, templates, settings and identical PDFs into an empty library", async () => {
    const { zip, state } = await archiveOfLibrary();
    const root = new FakeRoot({ references: [], templates: [], settings: { ...defaultSettings } });
    await restoreBackup(root.context(), zip);

    expect(root.state).toEqual(state);
    expect(await storedBytes("a")).toEqual([...pdfBytes(1)]);
    expect(await storedBytes("c")).toEqual([...pdfBytes(3)]);
    expect(await storedBytes("b")).toBeUndefined();
    const stored = vi.mocked(stagePdf).mock.calls.map(([id, file]) => [id, file.name, file.type]).sort();
    expect(stored).toEqual([
      ["a", "甲論文.pdf", "application/pdf"],
      ["c", "c.pdf", "application/pdf"],
    ]);
    expect(root.busy).toEqual(["バックアップを復元しています", ""]);
    expect(root.toasts).toEqual(["3件の文献とPDF 2件を復元しました"]);
  });

  it("changes nothing more when the same archive is restored twice", async () => {
    const { zip } = await archiveOfLibrary();
    const root = new FakeRoot({ references: [], templates: [], settings: { ...defaultSettings } });
    await restoreBackup(root.context(), zip);
    const afterFirst = root.state;
    await restoreBackup(root.context(), zip);
    expect(root.state).toEqual(afterFirst);
    expect(await storedBytes("a")).toEqual([...pdfBytes(1)]);
  });

  it("puts the archive's version of an entry first and keeps the library's other entries below", async () => {
    const { zip } = await archiveOfLibrary();
    const ownTemplate: CitationTemplate = { id: "mine", name: "自作", kind: "bibliography", isDefault: true, body: "[論文タイトル]" };
    const current: AppState = {
      references: [
        sampleReference({ id: "x", title: "手元1" }),
        sampleReference({ id: "b", title: "手元で書き換えた乙" }),
        sampleReference({ id: "y", title: "手元2" }),
      ],
      templates: [ownTemplate, { id: "jp", name: "手元のjp", kind: "bibliography", body: "[著者名]" }],
      // The archive's settings lack this key; the current value must survive.
      settings: { ...defaultSettings, ocrThreshold: 7, localOnlyKey: "keep" },
    };
    await storePdf("x", new Blob([pdfBytes(9)]));
    const root = new FakeRoot(current);
    await restoreBackup(root.context(), zip);

    expect(root.state.references.map((ref) => [ref.id, ref.title])).toEqual([
      ["a", "甲"],
      ["b", "乙"],
      ["c", "丙"],
      ["x", "手元1"],
      ["y", "手元2"],
    ]);
    const templateIds = root.state.templates.map((template) => template.id);
    expect(templateIds).toEqual(["jp", "apa", "min", "cite", "cite-page", "mine"]);
    expect(root.state.templates[0].name).toBe("日本語文献・一般");
    expect(root.state.templates.find((template) => template.kind === "bibliography" && template.isDefault)?.id).toBe("jp");
    expect(root.state.settings).toMatchObject({ ciniiAppId: "app-123", autoBackup: false, localOnlyKey: "keep" });
    expect(await storedBytes("x")).toEqual([...pdfBytes(9)]);
  });

  it("keeps entries that changed while the archive was being read", async () => {
    const { zip } = await archiveOfLibrary();
    const root = new FakeRoot({ references: [sampleReference({ id: "x" })], templates: [], settings: { ...defaultSettings } });
    const ctx = root.context();
    const pending = restoreBackup(ctx, zip);
    root.state = { ...root.state, references: [sampleReference({ id: "x", memo: "編集中" }), sampleReference({ id: "z" })] };
    await pending;
    expect(root.state.references.map((ref) => [ref.id, ref.memo])).toEqual([
      ["a", ""],
      ["b", ""],
      ["c", ""],
      ["x", "編集中"],
      ["z", ""],
    ]);
  });

  it("restores an archive made elsewhere without templates or settings, with entries given their defaults and texts", async () => {
    const zip = new JSZip();
    const { tags: _tags, citeSelected: _selected, url: _url, ...older } = sampleReference({ id: "q" });
    // Hand-edited: texts held as a number and as null.
    zip.file("sorvane-data.json", JSON.stringify({ version: 1, references: [{ ...older, title: 1920, memo: null }] }));
    const current = createDefaultAppState();
    const root = new FakeRoot(current);
    await restoreBackup(root.context(), await zip.generateAsync({ type: "blob" }));
    expect(root.state.references).toEqual([{ ...older, title: "1920", memo: "", tags: [], citeSelected: false, url: "" }]);
    expect(root.state.templates).toEqual(current.templates);
    expect(root.state.settings).toEqual(current.settings);
    expect(root.toasts).toEqual(["1件の文献とPDF 0件を復元しました"]);
  });
});

import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import JSZip from "jszip";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { defaultSettings } from "../store/appState";
import { loadPdf, storePdf } from "../store/fileStore";
import type { AppState } from "../store/types";
import { restoreBackup } from "./operations";
import { manifestDamagedMessage, notABackupMessage, readBackupZip } from "./readArchive";
import { FakeRoot } from "./testing/fakeRoot";
import { sampleReference } from "./testing/fixtures";
import { externalToolTimeoutMs, pythonZip } from "./testing/zipTools";

async function zipOf(files: Record<string, string | Uint8Array>): Promise<Blob> {
  const zip = new JSZip();
  for (const [name, content] of Object.entries(files)) zip.file(name, content);
  return zip.generateAsync({ type: "blob", compression: "DEFLATE" });
}

function manifest(fields: Record<string, unknown>): string {
  return JSON.stringify({ version: 1, exportedAt: "2026-01-01T00:00:00.000Z", references: [], templates: [], settings: {}, ...fields });
}

const existingPdf = new Uint8Array([37, 80, 68, 70, 1, 2, 3]);
const libraryBefore: AppState = {
  references: [sampleReference({ id: "kept", pdfName: "kept.pdf" })],
  templates: [{ id: "jp", name: "日本語", kind: "bibliography", isDefault: true, body: "[著者名]" }],
  settings: { ...defaultSettings },
};

beforeEach(async () => {
  globalThis.indexedDB = new IDBFactory();
  await storePdf("kept", new Blob([existingPdf]));
});

async function expectNothingChanged(root: FakeRoot, ...untouchedIds: string[]): Promise<void> {
  expect(root.stateChanges).toBe(0);
  expect(root.state).toEqual(libraryBefore);
  expect(root.busy).toEqual(["バックアップを復元しています", ""]);
  expect([...new Uint8Array(await (await loadPdf("kept"))!.arrayBuffer())]).toEqual([...existingPdf]);
  for (const id of untouchedIds) expect(await loadPdf(id)).toBeUndefined();
}

describe("archives that are refused", () => {
  const notJson = '{"version": 1, "references": [';
  const cases: Array<[string, () => Promise<Blob>, string | RegExp]> = [
    ["a file that is not a ZIP", async () => new Blob(["これはZIPではありません"]), notABackupMessage],
    [
      "a truncated ZIP",
      async () => {
        const whole = await zipOf({ "sorvane-data.json": manifest({}), "pdfs/kept.pdf": new Uint8Array(5000) });
        return whole.slice(0, Math.floor(whole.size / 2));
      },
      notABackupMessage,
    ],
    ["a ZIP without the manifest", () => zipOf({ "data.json": manifest({}) }), "Sorvaneのバックアップファイルではありません"],
    ["a manifest that is not JSON", () => zipOf({ "sorvane-data.json": notJson }), manifestDamagedMessage],
    ["a manifest that is JSON but no record", () => zipOf({ "sorvane-data.json": "null" }), "対応していないバックアップ形式です"],
    ["version as the text 1", () => zipOf({ "sorvane-data.json": manifest({ version: "1" }) }), "対応していないバックアップ形式です"],
    ["version 2", () => zipOf({ "sorvane-data.json": manifest({ version: 2 }) }), "対応していないバックアップ形式です"],
    ["references that are no list", () => zipOf({ "sorvane-data.json": manifest({ references: { a: 1 } }) }), "対応していないバックアップ形式です"],
    [
      "references holding something that is not an entry",
      () => zipOf({ "sorvane-data.json": manifest({ references: [sampleReference({ id: "kept" }), null] }), "pdfs/kept.pdf": "x" }),
      "対応していないバックアップ形式です",
    ],
  ];

  it.each(cases)("%s: shows its message and changes nothing", async (_name, makeArchive, message) => {
    const root = new FakeRoot(libraryBefore);
    await restoreBackup(root.context(), await makeArchive());
    expect(root.toasts).toHaveLength(1);
    if (typeof message === "string") expect(root.toasts[0]).toBe(message);
    else expect(root.toasts[0]).toMatch(message);
    await expectNothingChanged(root);
  });
});

describe("entry names that point outside the archive's folders", { timeout: externalToolTimeoutMs }, () => {
  it("never takes a renamed entry for the manifest", async () => {
    const zip = await zipOf({ "../sorvane-data.json": manifest({ references: [sampleReference({ id: "evil" })] }) });
    const root = new FakeRoot(libraryBefore);
    await restoreBackup(root.context(), zip);
    expect(root.toasts).toEqual(["Sorvaneのバックアップファイルではありません"]);
    await expectNothingChanged(root, "evil");
  });

  it("reads no PDF from names with .., absolute paths or ids that climb out of the folder", async () => {
    const refs = ["x", "../x", "/x", "..\\x", "sub/x"].map((id) => sampleReference({ id }));
    const zip = await zipOf({
      "sorvane-data.json": manifest({ references: refs }),
      "../x.pdf": "evil",
      "/x.pdf": "evil",
      "pdfs/../x.pdf": "evil",
      "pdfs/../../x.pdf": "evil",
      "pdfs/..\\x.pdf": "evil",
      "pdfs/sub/x.pdf": "evil",
    });
    const result = await readBackupZip(zip);
    expect(result.restoredPdfs).toBe(0);
    for (const ref of refs) expect(await loadPdf(ref.id)).toBeUndefined();
  });

  it("reads no PDF whose entry was written under a name with .. by another tool", async () => {
    const zip = pythonZip(`
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("sorvane-data.json", json.dumps({"version": 1, "references": [{"id": "x"}]}))
    z.writestr("pdfs/../pdfs/x.pdf", b"%PDF evil")
`);
    const result = await readBackupZip(zip);
    expect(result.restoredPdfs).toBe(0);
    expect(await loadPdf("x")).toBeUndefined();
  });
});

describe("archives too large to hold in memory", { timeout: externalToolTimeoutMs }, () => {
  let hugeManifest: Blob;
  let pdfBomb: Blob;

  beforeAll(() => {
    // 200 MB of manifest and 1.1 GiB of PDF, both of which deflate to almost nothing.
    hugeManifest = pythonZip(`
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    with z.open("sorvane-data.json", "w", force_zip64=True) as f:
        f.write(b'{"version": 1, "references": [], "pad": "')
        block = b" " * (1 << 20)
        for _ in range(200):
            f.write(block)
        f.write(b'"}')
`);
    pdfBomb = pythonZip(`
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr("sorvane-data.json", json.dumps({"version": 1, "references": [{"id": "small"}, {"id": "bomb"}]}))
    z.writestr("pdfs/small.pdf", b"%PDF small")
    with z.open("pdfs/bomb.pdf", "w", force_zip64=True) as f:
        block = bytes(1 << 24)
        for _ in range(70):
            f.write(block)
`);
  }, externalToolTimeoutMs);

  it("refuses a 200 MB manifest with a clear message", async () => {
    const root = new FakeRoot(libraryBefore);
    await restoreBackup(root.context(), hugeManifest);
    expect(root.toasts).toEqual(["バックアップの書誌データが大きすぎるため復元できません"]);
    await expectNothingChanged(root);
  });

  it("refuses a PDF that inflates past 1 GiB before writing any PDF", async () => {
    const root = new FakeRoot(libraryBefore);
    await restoreBackup(root.context(), pdfBomb);
    expect(root.toasts).toEqual(["バックアップ内のPDF（bomb）が大きすぎるため復元できません"]);
    await expectNothingChanged(root, "small", "bomb");
  });

  it("stops inflating an entry that yields more than its archive declares", async () => {
    // The sizes in both headers claim 10 bytes; the data inflates to 4 MiB.
    const lying = pythonZip(`
import json, struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("sorvane-data.json", json.dumps({"version": 1, "references": [{"id": "liar"}]}))
    z.writestr("pdfs/liar.pdf", bytes(4 << 20))
data = bytearray(open(sys.argv[1], "rb").read())
def patch(signature, size_offset):
    start = 0
    while (at := data.find(signature, start)) >= 0:
        name_len = struct.unpack_from("<H", data, at + (28 if signature == b"PK\\x01\\x02" else 26))[0]
        name_at = at + (46 if signature == b"PK\\x01\\x02" else 30)
        if data[name_at:name_at + name_len] == b"pdfs/liar.pdf":
            struct.pack_into("<I", data, at + size_offset, 10)
        start = at + 4
patch(b"PK\\x03\\x04", 22)
patch(b"PK\\x01\\x02", 24)
open(sys.argv[1], "wb").write(bytes(data))
`);
    await expect(readBackupZip(lying, { manifestBytes: 1 << 20, pdfBytes: 1 << 20 })).rejects.toThrow(
      "バックアップ内のPDF（liar）が大きすぎるため復元できません",
    );
    expect(await loadPdf("liar")).toBeUndefined();
  });
});

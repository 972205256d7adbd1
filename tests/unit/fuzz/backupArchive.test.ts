import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { buildBackupZip } from "../../../web/backup/buildArchive";
import { restoreBackup } from "../../../web/backup/operations";
import { FakeRoot } from "../../../web/backup/testing/fakeRoot";
import { readBackupZip } from "../../../web/backup/readArchive";
import { createDefaultAppState } from "../../../web/store/stateDocument";
import { createReference } from "../../../web/store/reference";
import type { AppState, CompressedEntry } from "../../../web/store/types";
import { fc, heavyRuns } from "./fcSetup";

const storedPdfs = new Map<string, Blob>();

const stagedPdfs = new Map<string, Blob>();

vi.mock("../../../web/store/fileStore", () => ({
  loadPdf: async (id: string) => storedPdfs.get(id),
  loadPdfWithHash: async (id: string) => ({ pdf: storedPdfs.get(id) }),
  storedPdfIds: async () => new Set(storedPdfs.keys()),
  savePdfHash: async () => {},
  storePdf: async (id: string, file: Blob) => void storedPdfs.set(id, file),
  loadLatestAutoBackup: async () => undefined,
}));

const compressedEntries = new Map<string, CompressedEntry>();

vi.mock("../../../web/store/compressedEntries", () => ({
  loadCachedEntries: async () => new Map(),
  loadCompressedEntries: async (hashes: string[]) =>
    new Map(hashes.flatMap((hash) => (compressedEntries.has(hash) ? [[hash, compressedEntries.get(hash)!]] : []))),
  saveCompressedEntry: async (hash: string, entry: CompressedEntry) => void compressedEntries.set(hash, entry),
  keepCompressedEntries: async () => {},
}));

// A restore reaches the library's PDFs only through the staging store's commit.
vi.mock("../../../web/store/restoreStaging", () => ({
  stagePdf: async (id: string, file: Blob) => void stagedPdfs.set(id, file),
  clearStagedPdfs: async () => stagedPdfs.clear(),
  commitStagedPdfs: async () => {
    for (const [id, file] of stagedPdfs) storedPdfs.set(id, file);
    stagedPdfs.clear();
  },
}));

function pdfBytes(seed: number, length: number): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(length);
  bytes.set(new TextEncoder().encode("%PDF-1.7\n"));
  for (let i = 9; i < length; i += 1) bytes[i] = (i * 31 + seed * 7 + (i >> 5)) % 251;
  return bytes;
}

const originals = new Map([
  ["a", pdfBytes(1, 3000)],
  ["b", pdfBytes(2, 700)],
]);
const library: AppState = {
  ...createDefaultAppState(),
  references: [
    { ...createReference(), id: "a", title: "近世大坂の町人社会", pdfName: "甲.pdf" },
    { ...createReference(), id: "b", title: "宗教と国家", memo: "メモ\n改行" },
    { ...createReference(), id: "c", title: "PDFなし" },
  ],
};
let archive: Uint8Array;

beforeAll(async () => {
  for (const [id, bytes] of originals) storedPdfs.set(id, new Blob([bytes]));
  archive = new Uint8Array(await (await buildBackupZip(library)).arrayBuffer());
});

beforeEach(() => {
  storedPdfs.clear();
  stagedPdfs.clear();
});

async function bytesOf(blob: Blob): Promise<number[]> {
  return [...new Uint8Array(await blob.arrayBuffer())];
}

type Edit =
  | { kind: "flip"; at: number; bit: number }
  | { kind: "set"; at: number; value: number }
  | { kind: "cut"; at: number; length: number }
  | { kind: "insert"; at: number; bytes: Uint8Array };

/** Byte-level damage: flipped bits, overwritten, cut or inserted runs. */
const damage: fc.Arbitrary<Edit[]> = fc.array(
  fc.oneof(
    fc.record({ kind: fc.constant("flip" as const), at: fc.nat(), bit: fc.nat({ max: 7 }) }),
    fc.record({ kind: fc.constant("set" as const), at: fc.nat(), value: fc.nat({ max: 255 }) }),
    fc.record({ kind: fc.constant("cut" as const), at: fc.nat(), length: fc.integer({ min: 1, max: 64 }) }),
    fc.record({ kind: fc.constant("insert" as const), at: fc.nat(), bytes: fc.uint8Array({ minLength: 1, maxLength: 16 }) }),
  ),
  { minLength: 1, maxLength: 3 },
);

function damaged(bytes: Uint8Array, edits: readonly Edit[]): Uint8Array {
  const current = Array.from(bytes);
  for (const edit of edits) {
    const at = edit.at % Math.max(1, current.length);
    if (edit.kind === "flip") current[at] ^= 1 << edit.bit;
    else if (edit.kind === "set") current[at] = edit.value;
    else if (edit.kind === "cut") current.splice(at, edit.length);
    else current.splice(at, 0, ...edit.bytes);
  }
  return new Uint8Array(current);
}

async function expectRestoreOrError(bytes: Uint8Array): Promise<void> {
  let result;
  try {
    result = await readBackupZip(new Blob([bytes as Uint8Array<ArrayBuffer>]));
  } catch (error) {
    expect(error).toBeInstanceOf(Error);
    expect(typeof (error as Error).message).toBe("string");
    expect((error as Error).message).not.toBe("");
    return;
  }
  expect(result.state.version).toBe(1);
  expect(Array.isArray(result.state.references)).toBe(true);
  expect(result.restoredPdfs).toBe(storedPdfs.size);
  // Whatever was written back is exactly what the library had: a damaged entry is never restored.
  for (const [id, file] of storedPdfs) {
    expect(originals.has(id), id).toBe(true);
    expect(await bytesOf(file)).toEqual([...originals.get(id)!]);
  }
}

describe("reading backup archives", () => {
  it("restores an undamaged archive exactly", async () => {
    const result = await readBackupZip(new Blob([archive as Uint8Array<ArrayBuffer>]));
    expect(result.restoredPdfs).toBe(2);
    expect(result.state.references).toEqual(library.references);
    for (const [id, bytes] of originals) expect(await bytesOf(storedPdfs.get(id)!)).toEqual([...bytes]);
  });

  it("refuses random bytes with an error and writes nothing", async () => {
    await fc.assert(
      fc.asyncProperty(fc.uint8Array({ maxLength: 512 }), async (bytes) => {
        await expect(readBackupZip(new Blob([bytes as Uint8Array<ArrayBuffer>]))).rejects.toBeInstanceOf(Error);
        expect(storedPdfs.size).toBe(0);
      }),
      { numRuns: heavyRuns },
    );
  });

  it("gives a damaged archive's PDFs back unchanged or fails with a message", async () => {
    await fc.assert(
      fc.asyncProperty(damage, async (edits) => {
        storedPdfs.clear();
        await expectRestoreOrError(damaged(archive, edits));
      }),
      { numRuns: heavyRuns },
    );
  });

  it("restores a damaged archive into the library in full or not at all", async () => {
    const before: AppState = { ...createDefaultAppState(), references: [{ ...createReference(), id: "kept", title: "元からある文献" }] };
    await fc.assert(
      fc.asyncProperty(damage, async (edits) => {
        storedPdfs.clear();
        const root = new FakeRoot(before);
        await restoreBackup(root.context(), new Blob([damaged(archive, edits) as Uint8Array<ArrayBuffer>]));
        expect(root.busy).toEqual(["バックアップを復元しています", ""]);
        expect(root.toasts).toHaveLength(1);
        if (root.stateChanges === 0) {
          expect(root.state).toBe(before);
          expect(root.toasts[0]).not.toMatch(/件を復元しました$/);
        } else {
          expect(root.state.references.map((reference) => reference.id)).toEqual(["a", "b", "c", "kept"]);
          expect(root.toasts[0]).toBe(`3件の文献とPDF ${storedPdfs.size}件を復元しました`);
        }
      }),
      { numRuns: heavyRuns },
    );
  });
});

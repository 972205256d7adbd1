import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it } from "vitest";
import { defaultSettings } from "../store/appState";
import { loadPdf, storePdf } from "../store/fileStore";
import { hashFile } from "../store/hashFile";
import type { AppState } from "../store/types";
import { buildBackupZip } from "./buildArchive";
import { restoreBackup } from "./operations";
import { pdfDamagedMessage, pdfMismatchMessage } from "./readArchive";
import { FakeRoot } from "./testing/fakeRoot";
import { sampleReference } from "./testing/fixtures";

// Random bytes, so that DEFLATE keeps them in stored blocks and a changed byte still inflates.
function pdfWithMarker(seed: number, marker: string): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(20000);
  let state = seed;
  for (let i = 0; i < bytes.length; i += 1) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  bytes.set(new TextEncoder().encode(`%PDF-1.7 ${marker}`), 10000);
  return bytes;
}

const pdfs = { a: pdfWithMarker(1, "MARK-A"), b: pdfWithMarker(2, "MARK-B"), c: pdfWithMarker(3, "MARK-C") };
const kept = pdfWithMarker(9, "KEPT");

type Damage = (archive: Uint8Array) => void;

function replaceAll(archive: Uint8Array, from: string, to: string, start = 0): void {
  const needle = new TextEncoder().encode(from);
  const replacement = new TextEncoder().encode(to);
  let found = 0;
  for (let i = start; i + needle.length <= archive.length; i += 1) {
    if (needle.every((byte, k) => archive[i + k] === byte)) {
      archive.set(replacement, i);
      found += 1;
    }
  }
  expect(found).toBeGreaterThan(0);
}

function directoryOffset(archive: Uint8Array): number {
  return new DataView(archive.buffer).getUint32(archive.length - 22 + 16, true);
}

/** Swaps the names of a's and b's PDFs, in the whole archive or only in its central directory. */
function swapNames(where: "everywhere" | "directory"): Damage {
  return (zip) => {
    const start = where === "directory" ? directoryOffset(zip) : 0;
    replaceAll(zip, "pdfs/a.pdf", "pdfs/_.pdf", start);
    replaceAll(zip, "pdfs/b.pdf", "pdfs/a.pdf", start);
    replaceAll(zip, "pdfs/_.pdf", "pdfs/b.pdf", start);
  };
}

async function archiveOf(state: AppState, damage: Damage): Promise<Blob> {
  for (const [id, bytes] of Object.entries(pdfs)) await storePdf(id, new Blob([bytes]));
  const archive = new Uint8Array(await (await buildBackupZip(state)).arrayBuffer());
  damage(archive);
  return new Blob([archive]);
}

async function storedText(id: string): Promise<string | undefined> {
  const pdf = await loadPdf(id);
  return pdf && new TextDecoder("latin1").decode(new Uint8Array(await pdf.arrayBuffer()));
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

describe("a restore that fails part-way", () => {
  const withHashes = async (): Promise<AppState> => ({
    references: await Promise.all(
      Object.entries(pdfs).map(async ([id, bytes]) => sampleReference({ id, fileHash: await hashFile(new Blob([bytes])) })),
    ),
    templates: [],
    settings: { ...defaultSettings },
  });

  const cases: Array<[string, (state: AppState) => void, Damage, string | RegExp]> = [
    ["a changed byte in the last PDF (checksum)", () => {}, (zip) => replaceAll(zip, "MARK-C", "MARK-X"), pdfDamagedMessage("c")],
    [
      "a PDF whose bytes differ from its entry's recorded hash",
      (state) => (state.references[2].fileHash = "0".repeat(64)),
      () => {},
      pdfMismatchMessage("c"),
    ],
    // Damaged names: one entry's PDF must never end up under another entry.
    ["names that differ between the directory and the entries", () => {}, swapNames("directory"), /（[ab]）が壊れている/],
    ["names swapped throughout (only the hashes tell)", () => {}, swapNames("everywhere"), /（[ab]）が文献に記録されたファイルと一致しない/],
    ["two entries under one name", () => {}, (zip) => replaceAll(zip, "pdfs/a.pdf", "pdfs/c.pdf"), pdfDamagedMessage("c")],
  ];

  it.each(cases)("%s: nothing is written and the library stays", async (_, edit, damage, message) => {
    const state = await withHashes();
    edit(state);
    const zip = await archiveOf(state, damage);
    globalThis.indexedDB = new IDBFactory();
    await storePdf("a", new Blob([kept]));
    const before: AppState = { references: [sampleReference({ id: "a" })], templates: [], settings: { ...defaultSettings } };
    const root = new FakeRoot(before);

    await restoreBackup(root.context(), zip);

    expect(root.toasts).toHaveLength(1);
    expect(root.toasts[0]).toMatch(message);
    expect(root.stateChanges).toBe(0);
    expect(await storedText("a")).toContain("KEPT");
    for (const id of ["b", "c"]) expect(await loadPdf(id)).toBeUndefined();
  });

  it("restores every PDF of the undamaged archive", async () => {
    const zip = await archiveOf(await withHashes(), () => {});
    globalThis.indexedDB = new IDBFactory();
    const root = new FakeRoot({ references: [], templates: [], settings: { ...defaultSettings } });
    await restoreBackup(root.context(), zip);
    expect(root.toasts).toEqual(["3件の文献とPDF 3件を復元しました"]);
    for (const id of ["a", "b", "c"]) expect(await storedText(id)).toContain(`MARK-${id.toUpperCase()}`);
  });
});

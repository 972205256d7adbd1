import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import JSZip from "jszip";
import { beforeEach, describe, expect, it } from "vitest";
import { loadPdf, storePdf } from "../store/fileStore";
import { manifestDamagedMessage, pdfDamagedMessage, readBackupZip } from "./readArchive";
import { crc32 } from "./crc32";

const encoder = new TextEncoder();
const keptPdf = encoder.encode("%PDF-1.7 kept in the library");

beforeEach(async () => {
  globalThis.indexedDB = new IDBFactory();
  await storePdf("x", new Blob([keptPdf]));
});

/** A stored (uncompressed) archive, so a changed byte of an entry still reads without complaint. */
async function storedArchive(manifest: string, pdf: string): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file("sorvane-data.json", manifest);
  zip.file("pdfs/x.pdf", pdf);
  return zip.generateAsync({ type: "uint8array", compression: "STORE" });
}

function withByteChanged(archive: Uint8Array, marker: string): Blob {
  const bytes = archive.slice();
  const needle = encoder.encode(marker);
  const at = bytes.findIndex((_, i) => needle.every((byte, k) => bytes[i + k] === byte));
  expect(at).toBeGreaterThanOrEqual(0);
  bytes[at] ^= 0x01;
  return new Blob([bytes]);
}

async function keptBytes(): Promise<number[]> {
  return [...new Uint8Array(await (await loadPdf("x"))!.arrayBuffer())];
}

describe("archives whose entries no longer match their checksums", () => {
  const manifest = JSON.stringify({ version: 1, references: [{ id: "x", title: "MARKTITLE" }] });

  it.each([
    ["a PDF", "MARKPDF", pdfDamagedMessage("x")],
    ["the state file", "MARKTITLE", manifestDamagedMessage],
  ])("are refused when %s changed, and the library's PDF stays", async (_, marker, message) => {
    const archive = await storedArchive(manifest, "%PDF-1.7 MARKPDF body");
    await expect(readBackupZip(withByteChanged(archive, marker))).rejects.toThrow(message);
    expect(await keptBytes()).toEqual([...keptPdf]);
  });

  it("an intact archive still restores", async () => {
    const archive = await storedArchive(manifest, "%PDF-1.7 MARKPDF body");
    await expect(readBackupZip(new Blob([archive as Uint8Array<ArrayBuffer>]))).resolves.toMatchObject({ restoredPdfs: 1 });
    expect(new TextDecoder().decode(new Uint8Array(await keptBytes()))).toBe("%PDF-1.7 MARKPDF body");
  });
});

describe("crc32", () => {
  it("gives the check value of the ZIP checksum and the same result in chunks", () => {
    const text = encoder.encode("123456789");
    expect(crc32(text)).toBe(0xcbf43926);
    expect(crc32(text.subarray(4), crc32(text.subarray(0, 4)))).toBe(0xcbf43926);
    expect(crc32(new Uint8Array())).toBe(0);
  });
});

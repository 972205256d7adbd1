import { keepCompressedEntries, loadCachedEntries, loadCompressedEntry } from "../store/compressedEntries";
import { loadPdfWithHash, savePdfHash, storedPdfIds } from "../store/fileStore";
import { hashFile } from "../store/hashFile";
import type { AppState, BackupManifest, CompressedEntry, LatestBackupPart, Reference } from "../store/types";
import { runEntryJob } from "./entryJobs";
import { manifestText } from "./manifestText";
import { methodDeflated, methodStored, zipParts, type ArchiveEntry } from "./zipFraming";

export const manifestEntryName = "sorvane-data.json";
export const pdfFolderName = "pdfs/";
export const missingCompressedEntryMessage = "圧縮したPDFを保存できませんでした";

export function pdfEntryName(referenceId: string): string {
  return `${pdfFolderName}${referenceId}.pdf`;
}

interface PdfEntry {
  hash: string;
  entry: CompressedEntry;
}

// A few PDFs are in flight at once, enough to keep every compressing worker busy.
const pdfsInFlight = 4;
let buildsRunning = 0;

/** An archive as built, with the pieces it is kept as between runs. */
export interface BuiltBackup {
  zip: Blob;
  parts: LatestBackupPart[];
}

/**
 * The whole library with every stored PDF as one ZIP archive. A PDF compressed by an earlier run
 * and unchanged since is not compressed again. Reads the file store and changes only that cache.
 */
export async function buildBackupZip(state: AppState): Promise<Blob> {
  return (await buildBackup(state)).zip;
}

/** The same archive, with the pieces that the automatic backup keeps of it instead of its bytes. */
export async function buildBackup(state: AppState): Promise<BuiltBackup> {
  buildsRunning += 1;
  try {
    const manifest: BackupManifest = {
      version: 1,
      exportedAt: new Date().toISOString(),
      references: state.references,
      templates: state.templates,
      settings: state.settings,
    };
    const manifestEntry = await runEntryJob({ kind: "compress", file: await manifestText(manifest) });
    const withPdf = await storedPdfIds();
    const cached = await loadCachedEntries(state.references.flatMap((ref) => (withPdf.has(ref.id) ? [ref.id] : [])));
    const pdfs = await inOrder(state.references, pdfsInFlight, async (ref) =>
      withPdf.has(ref.id) ? (cached.get(ref.id) ?? pdfEntryOf(ref)) : null,
    );
    // Another build may be using entries this one has not seen; only a build alone may drop any.
    if (buildsRunning === 1) await keepCompressedEntries(new Set(pdfs.flatMap((pdf) => (pdf ? [pdf.hash] : []))));
    const entries: ArchiveEntry[] = [
      { name: manifestEntryName, method: methodDeflated, ...manifestEntry },
      { name: pdfFolderName, method: methodStored, crc32: 0, size: 0, compressedSize: 0, data: new Blob([]) },
      ...state.references.flatMap((ref, i) => {
        const pdf = pdfs[i];
        return pdf ? [{ name: pdfEntryName(ref.id), method: methodDeflated, ...pdf.entry } as const] : [];
      }),
    ];
    const pieces = zipParts(entries, new Date());
    const hashOf = new Map(pdfs.flatMap((pdf) => (pdf ? [[pdf.entry.data, pdf.hash] as const] : [])));
    return { zip: new Blob(pieces, { type: "application/zip" }), parts: await keptParts(pieces, hashOf) };
  } finally {
    buildsRunning -= 1;
  }
}

/** The pieces with each cached PDF entry by its hash and all other bytes joined between them. */
async function keptParts(pieces: Array<Uint8Array<ArrayBuffer> | Blob>, hashOf: Map<Blob, string>): Promise<LatestBackupPart[]> {
  const parts: LatestBackupPart[] = [];
  let bytes: Uint8Array[] = [];
  const flush = () => {
    if (bytes.length > 0) parts.push(joined(bytes));
    bytes = [];
  };
  for (const piece of pieces) {
    const hash = piece instanceof Blob ? hashOf.get(piece) : undefined;
    if (hash !== undefined) {
      flush();
      parts.push({ compressedEntry: hash });
    } else {
      bytes.push(piece instanceof Blob ? new Uint8Array(await piece.arrayBuffer()) : piece);
    }
  }
  flush();
  return parts;
}

function joined(arrays: Uint8Array[]): Uint8Array<ArrayBuffer> {
  const result = new Uint8Array(arrays.reduce((sum, array) => sum + array.length, 0));
  let at = 0;
  for (const array of arrays) {
    result.set(array, at);
    at += array.length;
  }
  return result;
}

/** The entry of a PDF that no earlier run compressed, or that changed since. */
async function pdfEntryOf(ref: Reference): Promise<PdfEntry | null> {
  const { pdf, hash: storedHash } = await loadPdfWithHash(ref.id);
  if (!pdf) return null;
  let hash = storedHash;
  if (!hash) {
    hash = await hashFile(pdf);
    await savePdfHash(ref.id, hash);
  }
  await runEntryJob({ kind: "compressToCache", file: pdf, hash });
  // The stored copy lives in the browser's files, so the archive holds none of its bytes in memory.
  const entry = await loadCompressedEntry(hash);
  if (!entry) throw new Error(missingCompressedEntryMessage);
  return { hash, entry };
}

/** Maps every item with at most `limit` calls running at once; results in the items' order. */
async function inOrder<T, R>(items: readonly T[], limit: number, map: (item: T) => Promise<R>): Promise<R[]> {
  const results: R[] = new Array(items.length);
  let next = 0;
  const work = async () => {
    while (next < items.length) {
      const index = next++;
      results[index] = await map(items[index]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, work));
  return results;
}

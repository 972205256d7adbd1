import { keepCompressedEntries, loadCachedEntries, loadCompressedEntries } from "../store/compressedEntries";
import { storedPdfIds } from "../store/fileStore";
import { nextTask } from "../store/pause";
import type { AppState, BackupManifest, CompressedEntry, LatestBackupPart } from "../store/types";
import { retireEntryWorkers, runEntryJob } from "./entryJobs";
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

/**
 * The same archive, with the pieces that the automatic backup keeps of it instead of its bytes;
 * `between` gives the page's thread back between two slices of its work.
 */
export async function buildBackup(state: AppState, between = nextTask): Promise<BuiltBackup> {
  buildsRunning += 1;
  try {
    const manifest: BackupManifest = {
      version: 1,
      exportedAt: new Date().toISOString(),
      references: state.references,
      templates: state.templates,
      settings: state.settings,
    };
    const manifestEntry = await runEntryJob({ kind: "compress", file: await manifestText(manifest, between) });
    const withPdf = await storedPdfIds();
    const pdfs = await pdfEntries(state.references.flatMap((ref) => (withPdf.has(ref.id) ? [ref.id] : [])));
    // Another build may be using entries this one has not seen; only a build alone may drop any.
    if (buildsRunning === 1) await keepCompressedEntries(new Set([...pdfs.values()].map((pdf) => pdf.hash)));
    const entries: ArchiveEntry[] = [
      { name: manifestEntryName, method: methodDeflated, ...manifestEntry },
      { name: pdfFolderName, method: methodStored, crc32: 0, size: 0, compressedSize: 0, data: new Blob([]) },
      // Entries that share an identifier (kept by an older version) share its one PDF entry.
      ...[...new Set(state.references.map((ref) => ref.id))].flatMap((id) => {
        const pdf = pdfs.get(id);
        return pdf ? [{ name: pdfEntryName(id), method: methodDeflated, ...pdf.entry } as const] : [];
      }),
    ];
    const pieces = zipParts(entries, new Date());
    const hashOf = new Map([...pdfs.values()].map((pdf) => [pdf.entry.data, pdf.hash] as const));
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

/**
 * The compressed entry of each listed entry's stored PDF, by entry id: cached ones as they are, the
 * others compressed into the cache first. An entry whose PDF went meanwhile is left out.
 */
async function pdfEntries(referenceIds: string[]): Promise<Map<string, PdfEntry>> {
  const found = await loadCachedEntries(referenceIds);
  const compressed = await inOrder(
    referenceIds.filter((id) => !found.has(id)),
    pdfsInFlight,
    async (referenceId) => [referenceId, await runEntryJob({ kind: "cacheStoredPdf", referenceId })] as const,
  );
  if (compressed.length === 0) return found;
  // The workers hold the entries they stored until they end; read back before, every entry would
  // keep its compressed bytes in memory for as long as the archive lives.
  retireEntryWorkers();
  const entries = await loadCompressedEntries(compressed.flatMap(([, pdf]) => (pdf ? [pdf.hash] : [])));
  for (const [referenceId, pdf] of compressed) {
    if (!pdf) continue;
    const entry = entries.get(pdf.hash);
    if (!entry) throw new Error(missingCompressedEntryMessage);
    found.set(referenceId, { hash: pdf.hash, entry });
  }
  return found;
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

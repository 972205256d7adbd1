import { clearStagedPdfs, commitStagedPdfs } from "../store/restoreStaging";
import type { BackupManifest, Reference, RestoreResult } from "../store/types";
import { manifestEntryName, pdfEntryName } from "./buildArchive";
import { distinctIdentifiers } from "./distinctIdentifiers";
import { retireEntryWorkers, runEntryJob } from "./entryJobs";
import { isRecord } from "./isRecord";
import { DamagedEntryError, entryData, NotAZipError, readZipDirectory, type DirectoryEntry } from "./zipDirectory";
import { methodDeflated, methodStored } from "./zipFraming";

export interface ArchiveLimits {
  manifestBytes: number;
  pdfBytes: number;
}

export const defaultArchiveLimits: ArchiveLimits = {
  manifestBytes: 128 * 1024 * 1024,
  pdfBytes: 1024 * 1024 * 1024,
};

export const notABackupMessage = "Sorvaneのバックアップファイルではありません";
export const unsupportedFormatMessage = "対応していないバックアップ形式です";
export const manifestTooLargeMessage = "バックアップの書誌データが大きすぎるため復元できません";

export const manifestDamagedMessage = "バックアップの書誌データが壊れているため復元できません";

export function pdfTooLargeMessage(referenceId: string): string {
  return `バックアップ内のPDF（${referenceId}）が大きすぎるため復元できません`;
}

export function pdfDamagedMessage(referenceId: string): string {
  return `バックアップ内のPDF（${referenceId}）が壊れているため復元できません`;
}

export function pdfMismatchMessage(referenceId: string): string {
  return `バックアップ内のPDF（${referenceId}）が文献に記録されたファイルと一致しないため復元できません`;
}

interface EntryFailures {
  tooLarge: Error;
  damaged: Error;
}

// Every read and write of a restore passes through the browser's storage process, which limits its
// speed; a third PDF in flight made restores slower here and held more pieces in memory.
const pdfsInFlight = 2;

/**
 * Reads a ZIP backup and writes its PDFs into the file store; the state document is left alone.
 * Every entry is checked (checksum, and the PDF's SHA-256 against the entry's `fileHash`) before
 * the first PDF reaches the store, and then all of them arrive in one step.
 */
export async function readBackupZip(file: Blob, limits: ArchiveLimits = defaultArchiveLimits): Promise<RestoreResult> {
  const directory = await readZipDirectory(file).catch((error: unknown) => {
    throw error instanceof NotAZipError ? new Error(notABackupMessage) : error;
  });
  const manifestFailures = { tooLarge: new Error(manifestTooLargeMessage), damaged: new Error(manifestDamagedMessage) };
  const manifestEntry = onlyEntry(directory, manifestEntryName, manifestFailures);
  if (!manifestEntry) throw new Error(notABackupMessage);
  const manifestFile = await inflateChecked(file, manifestEntry, limits.manifestBytes, manifestFailures);
  const manifest = parseManifest(new TextDecoder("utf-8").decode(await manifestFile.arrayBuffer()));
  if (!isSupportedManifest(manifest)) throw new Error(unsupportedFormatMessage);
  // An entry given a new identifier takes the PDF the archive holds under its own.
  const { references, archivedIds } = distinctIdentifiers(manifest.references);

  const pdfs = references.flatMap((ref) => {
    const archivedId = archivedIds.has(ref.id) ? archivedIds.get(ref.id) : ref.id;
    const failures = { tooLarge: new Error(pdfTooLargeMessage(String(archivedId))), damaged: new Error(pdfDamagedMessage(String(archivedId))) };
    const entry = isPlainId(archivedId) ? onlyEntry(directory, pdfEntryName(archivedId), failures) : null;
    return entry ? [{ ref, entry, failures, archivedName: String(archivedId) }] : [];
  });
  const oversized = pdfs.find(({ entry }) => entry.size > limits.pdfBytes);
  if (oversized) throw oversized.failures.tooLarge;

  await clearStagedPdfs();
  try {
    await inOrder(pdfs, pdfsInFlight, async ({ ref, entry, failures, archivedName }) => {
      const data = await storedData(file, entry, limits.pdfBytes, failures);
      const fileHash = typeof ref.fileHash === "string" && ref.fileHash !== "" ? ref.fileHash : undefined;
      const stored = { data, method: entry.method, crc32: entry.crc32, size: entry.size };
      const job = { kind: "stage" as const, ...stored, limit: limits.pdfBytes, referenceId: ref.id, fileName: pdfFileName(ref), fileHash };
      const result = await runEntryJob(job);
      if (result.ok) return;
      throw result.reason === "mismatch" ? new Error(pdfMismatchMessage(archivedName)) : failures[result.reason];
    });
    // The staged copies the commit reads would otherwise share the inflated bytes the workers still hold.
    retireEntryWorkers();
    await commitStagedPdfs();
  } catch (error) {
    await clearStagedPdfs().catch(() => undefined);
    throw error;
  }
  return { state: { ...manifest, references }, restoredPdfs: pdfs.length };
}

function pdfFileName(ref: Reference): string {
  return typeof ref.pdfName === "string" && ref.pdfName !== "" ? ref.pdfName : `${ref.id}.pdf`;
}

/** The one entry of that exact name; two of them mean a damaged or doctored directory. */
function onlyEntry(directory: DirectoryEntry[], name: string, failures: EntryFailures): DirectoryEntry | null {
  const found = directory.filter((entry) => entry.name === name);
  if (found.length > 1) throw failures.damaged;
  return found[0] ?? null;
}

/** The entry's stored bytes, once its method, size and local header have been checked. */
async function storedData(file: Blob, entry: DirectoryEntry, limit: number, failures: EntryFailures): Promise<Blob> {
  if (entry.size > limit) throw failures.tooLarge;
  const encrypted = (entry.flags & 1) !== 0;
  if (encrypted || (entry.method !== methodDeflated && entry.method !== methodStored)) throw failures.damaged;
  try {
    return await entryData(file, entry);
  } catch (error) {
    throw error instanceof DamagedEntryError ? failures.damaged : error;
  }
}

async function inflateChecked(file: Blob, entry: DirectoryEntry, limit: number, failures: EntryFailures): Promise<Blob> {
  const data = await storedData(file, entry, limit, failures);
  const result = await runEntryJob({ kind: "inflate", entry: { data, method: entry.method, crc32: entry.crc32, size: entry.size }, limit });
  if (!result.ok) throw failures[result.reason];
  return result.file;
}

function parseManifest(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(manifestDamagedMessage);
  }
}

// Entries that are not records cannot be merged by id and would break every screen that lists them.
function isSupportedManifest(value: unknown): value is BackupManifest {
  return (
    isRecord(value) &&
    value.version === 1 &&
    Array.isArray(value.references) &&
    value.references.every(isRecord)
  );
}

// Ids name archive entries; one that could climb out of "pdfs/" is never used to look one up.
function isPlainId(id: unknown): id is string {
  return typeof id === "string" && id !== "" && !/[\\/]/.test(id) && !id.includes("..");
}

/**
 * Runs every item with at most `limit` calls at once; the first failure stops further calls and,
 * once the calls already running have ended, ends the whole with that failure.
 */
async function inOrder<T>(items: readonly T[], limit: number, run: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  const errors: unknown[] = [];
  const work = async () => {
    while (next < items.length && errors.length === 0) {
      const item = items[next++];
      await run(item).catch((error: unknown) => errors.push(error));
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, work));
  if (errors.length > 0) throw errors[0];
}

import { backupStore, compressedEntryStore, openFileStore, readValue, writeValues } from "./fileStoreDatabase";
import { transactionDone } from "./indexedDbRequests";
import type { CompressedEntry, LatestAutoBackup, LatestBackupPart } from "./types";

export const latestBackupKey = "latest";
export const missingEntryMessage = "自動バックアップに含まれるPDFの圧縮データが見つかりません";

/** The record under "latest": its pieces; a record written by an earlier version holds the whole file. */
export interface StoredLatestBackup {
  savedAt: string;
  parts?: LatestBackupPart[];
  file?: Blob;
}

/** The compressed entries the stored backup is made of; they must stay while it is kept. */
export function hashesOf(backup: StoredLatestBackup | undefined): string[] {
  return (backup?.parts ?? []).flatMap((part) => (part instanceof Uint8Array ? [] : [part.compressedEntry]));
}

/**
 * Keeps the backup as its pieces. Fails, keeping the previous backup, when an entry it refers to is
 * no longer cached, so the kept backup is always complete.
 */
export async function saveLatestAutoBackup(parts: LatestBackupPart[]): Promise<void> {
  const backup: StoredLatestBackup = { parts, savedAt: new Date().toISOString() };
  let missing = false;
  try {
    await writeValues([backupStore, compressedEntryStore], (stores, transaction) => {
      const entries = stores(compressedEntryStore);
      for (const hash of new Set(hashesOf(backup))) {
        const count = entries.count(hash);
        count.onsuccess = () => {
          if (count.result > 0 || missing) return;
          missing = true;
          transaction.abort();
        };
      }
      stores(backupStore).put(backup, latestBackupKey);
    });
  } catch (error) {
    throw missing ? new Error(missingEntryMessage) : error;
  }
}

/**
 * When the latest automatic backup was made; empty when there is none. Reads only its record: the
 * whole backup means a read for each of the library's PDFs.
 */
export async function loadLatestAutoBackupTime(): Promise<string> {
  return (await readValue<StoredLatestBackup>(backupStore, latestBackupKey))?.savedAt ?? "";
}

/** The latest automatic backup as one ZIP Blob, put together from its pieces. */
export async function loadLatestAutoBackup(): Promise<LatestAutoBackup | undefined> {
  const db = await openFileStore();
  let stored: StoredLatestBackup | undefined;
  const entries = new Map<string, CompressedEntry | undefined>();
  try {
    const transaction = db.transaction([backupStore, compressedEntryStore], "readonly");
    const done = transactionDone(transaction);
    const request = transaction.objectStore(backupStore).get(latestBackupKey) as IDBRequest<StoredLatestBackup | undefined>;
    request.onsuccess = () => {
      stored = request.result;
      for (const hash of new Set(hashesOf(stored))) {
        const entry = transaction.objectStore(compressedEntryStore).get(hash) as IDBRequest<CompressedEntry | undefined>;
        entry.onsuccess = () => entries.set(hash, entry.result);
      }
    };
    await done;
  } finally {
    db.close();
  }
  if (!stored) return undefined;
  if (!stored.parts) return { file: stored.file ?? new Blob([]), savedAt: stored.savedAt };
  const pieces = stored.parts.map((part) => {
    if (part instanceof Uint8Array) return part;
    const entry = entries.get(part.compressedEntry);
    if (!entry) throw new Error(missingEntryMessage);
    return entry.data;
  });
  return { file: new Blob(pieces, { type: "application/zip" }), savedAt: stored.savedAt };
}

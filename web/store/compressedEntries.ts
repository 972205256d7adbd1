import { backupStore, compressedEntryStore, openFileStore, pdfHashStore, writeValue, writeValues } from "./fileStoreDatabase";
import { transactionDone } from "./indexedDbRequests";
import { hashesOf, latestBackupKey, type StoredLatestBackup } from "./latestAutoBackup";
import type { CompressedEntry } from "./types";

/** The cached compressed entries under the given hashes, read in one transaction; missing ones left out. */
export async function loadCompressedEntries(hashes: readonly string[]): Promise<Map<string, CompressedEntry>> {
  const found = new Map<string, CompressedEntry>();
  const db = await openFileStore();
  try {
    const transaction = db.transaction(compressedEntryStore, "readonly");
    const done = transactionDone(transaction);
    for (const hash of new Set(hashes)) {
      const entry = transaction.objectStore(compressedEntryStore).get(hash) as IDBRequest<CompressedEntry | undefined>;
      entry.onsuccess = () => {
        if (entry.result) found.set(hash, entry.result);
      };
    }
    await done;
  } finally {
    db.close();
  }
  return found;
}

/**
 * The cached compressed entry of each listed entry's stored PDF, by entry id, read in one
 * transaction; an entry whose PDF has no recorded hash or no cached entry is left out.
 */
export async function loadCachedEntries(referenceIds: readonly string[]): Promise<Map<string, { hash: string; entry: CompressedEntry }>> {
  const found = new Map<string, { hash: string; entry: CompressedEntry }>();
  const db = await openFileStore();
  try {
    const transaction = db.transaction([pdfHashStore, compressedEntryStore], "readonly");
    const done = transactionDone(transaction);
    for (const id of referenceIds) {
      const hash = transaction.objectStore(pdfHashStore).get(id) as IDBRequest<string | undefined>;
      hash.onsuccess = () => {
        const known = hash.result;
        if (known === undefined) return;
        const entry = transaction.objectStore(compressedEntryStore).get(known) as IDBRequest<CompressedEntry | undefined>;
        entry.onsuccess = () => {
          if (entry.result) found.set(id, { hash: known, entry: entry.result });
        };
      };
    }
    await done;
  } finally {
    db.close();
  }
  return found;
}

export function saveCompressedEntry(hash: string, entry: CompressedEntry): Promise<void> {
  return writeValue(compressedEntryStore, (store) => store.put(entry, hash));
}

/**
 * Drops the compressed entries that neither the given PDFs nor the kept automatic backup use; the
 * backup may still hold a PDF that was replaced or deleted since.
 */
export async function keepCompressedEntries(hashes: ReadonlySet<string>): Promise<void> {
  await writeValues([compressedEntryStore, backupStore], (stores) => {
    const entries = stores(compressedEntryStore);
    const keys = entries.getAllKeys();
    const latest = stores(backupStore).get(latestBackupKey) as IDBRequest<StoredLatestBackup | undefined>;
    // Requests of one transaction answer in the order they were made: the keys are known here.
    latest.onsuccess = () => {
      const kept = new Set([...hashes, ...hashesOf(latest.result)]);
      for (const key of keys.result) if (!kept.has(String(key))) entries.delete(key);
    };
  });
}

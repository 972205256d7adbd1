import { backupStore, compressedEntryStore, readValue, writeValue, writeValues } from "./fileStoreDatabase";
import { hashesOf, latestBackupKey, type StoredLatestBackup } from "./latestAutoBackup";
import type { CompressedEntry } from "./types";

export function loadCompressedEntry(hash: string): Promise<CompressedEntry | undefined> {
  return readValue<CompressedEntry>(compressedEntryStore, hash);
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

import { compressedEntryStore, readKeys, readValue, writeValue } from "./fileStoreDatabase";
import type { CompressedEntry } from "./types";

export function loadCompressedEntry(hash: string): Promise<CompressedEntry | undefined> {
  return readValue<CompressedEntry>(compressedEntryStore, hash);
}

export function saveCompressedEntry(hash: string, entry: CompressedEntry): Promise<void> {
  return writeValue(compressedEntryStore, (store) => store.put(entry, hash));
}

/** Drops the compressed entries of PDFs that are no longer stored under any entry. */
export async function keepCompressedEntries(hashes: ReadonlySet<string>): Promise<void> {
  const unused = (await readKeys(compressedEntryStore)).filter((hash) => !hashes.has(hash));
  if (unused.length === 0) return;
  await writeValue(compressedEntryStore, (store) => {
    for (const hash of unused) store.delete(hash);
  });
}

import { saveCompressedEntry } from "../store/compressedEntries";
import { loadPdfWithHash, savePdfHash } from "../store/fileStore";
import { hashFile } from "../store/hashFile";
import { compressEntry } from "./entryCodec";

/** What was cached of a stored PDF: its content hash (the cache key) and its original size. */
export interface CachedPdf {
  hash: string;
  size: number;
}

/**
 * Compresses the entry's stored PDF into the compressed-entry cache; null when it has none. Runs
 * in a worker, which reads the PDF from the store itself, so the page's thread never handles it.
 */
export async function cacheStoredPdf(referenceId: string): Promise<CachedPdf | null> {
  const { pdf, hash: storedHash } = await loadPdfWithHash(referenceId);
  if (!pdf) return null;
  let hash = storedHash;
  if (!hash) {
    hash = await hashFile(pdf);
    await savePdfHash(referenceId, hash);
  }
  await saveCompressedEntry(hash, await compressEntry(pdf));
  return { hash, size: pdf.size };
}

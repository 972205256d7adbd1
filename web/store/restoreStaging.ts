import { pdfHashStore, pdfStore, restoreStagingStore, writeValue, writeValues } from "./fileStoreDatabase";

interface StagedPdf {
  file: File;
  hash: string;
}

export function stagePdf(referenceId: string, file: File, hash: string): Promise<void> {
  const staged: StagedPdf = { file, hash };
  return writeValue(restoreStagingStore, (store) => store.put(staged, referenceId));
}

export function clearStagedPdfs(): Promise<void> {
  return writeValue(restoreStagingStore, (store) => store.clear());
}

/**
 * Moves every staged PDF into the PDF store in one transaction, replacing the library's PDFs of the
 * same entries; a failure part-way changes nothing.
 */
export function commitStagedPdfs(): Promise<void> {
  return writeValues([restoreStagingStore, pdfStore, pdfHashStore], (stores) => {
    const staging = stores(restoreStagingStore);
    const cursor = staging.openCursor();
    cursor.onsuccess = () => {
      const current = cursor.result;
      if (!current) {
        staging.clear();
        return;
      }
      const { file, hash } = current.value as StagedPdf;
      stores(pdfStore).put(file, current.key);
      stores(pdfHashStore).put(hash, current.key);
      current.continue();
    };
  });
}

import { requestResult, transactionDone } from "./indexedDbRequests";

export const fileStoreDatabaseName = "sorvane-meridane-quorvel-files";
export const fileStoreVersion = 3;

export const pdfStore = "pdfs";
export const backupStore = "automatic-backup";
/** The SHA-256 of each stored PDF by entry id, kept with the PDF so that a backup need not read it. */
export const pdfHashStore = "pdf-hashes";
/** Each PDF's compressed archive entry by content hash, reused by later backups. */
export const compressedEntryStore = "compressed-entries";
/** PDFs of a restore that is still being checked; they reach the PDF store all at once or not at all. */
export const restoreStagingStore = "restore-staging";

export type StoreName =
  | typeof pdfStore
  | typeof backupStore
  | typeof pdfHashStore
  | typeof compressedEntryStore
  | typeof restoreStagingStore;

const allStores: StoreName[] = [pdfStore, backupStore, pdfHashStore, compressedEntryStore, restoreStagingStore];

export function openFileStore(): Promise<IDBDatabase> {
  const request = indexedDB.open(fileStoreDatabaseName, fileStoreVersion);
  request.onupgradeneeded = () => {
    const db = request.result;
    for (const name of allStores) if (!db.objectStoreNames.contains(name)) db.createObjectStore(name);
  };
  return requestResult(request).then((db) => {
    // Never hold up a later upgrade with a connection still open.
    db.onversionchange = () => db.close();
    return db;
  });
}

export async function readValue<T>(storeName: StoreName, key: string): Promise<T | undefined> {
  const db = await openFileStore();
  try {
    const transaction = db.transaction(storeName, "readonly");
    const request = transaction.objectStore(storeName).get(key) as IDBRequest<T | undefined>;
    await transactionDone(transaction);
    return request.result;
  } finally {
    db.close();
  }
}

export async function readKeys(storeName: StoreName): Promise<string[]> {
  const db = await openFileStore();
  try {
    const transaction = db.transaction(storeName, "readonly");
    const request = transaction.objectStore(storeName).getAllKeys();
    await transactionDone(transaction);
    return request.result.map(String);
  } finally {
    db.close();
  }
}

/** One transaction over the named stores: every change lands, or none does. */
export async function writeValues(
  storeNames: StoreName[],
  change: (stores: (name: StoreName) => IDBObjectStore, transaction: IDBTransaction) => void,
): Promise<void> {
  const db = await openFileStore();
  try {
    const transaction = db.transaction(storeNames, "readwrite");
    const done = transactionDone(transaction);
    try {
      change((name) => transaction.objectStore(name), transaction);
    } catch (error) {
      // A request that cannot even be issued (a value that cannot be cloned) ends the transaction.
      done.catch(() => undefined);
      transaction.abort();
      throw error;
    }
    await done;
  } finally {
    db.close();
  }
}

export function writeValue(storeName: StoreName, change: (store: IDBObjectStore) => void): Promise<void> {
  return writeValues([storeName], (stores) => change(stores(storeName)));
}

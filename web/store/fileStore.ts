import { reviveFolderHandle } from "./folderHandle";
import { requestResult, transactionDone } from "./indexedDbRequests";
import type { LatestAutoBackup } from "./types";

export const fileStoreDatabaseName = "sorvane-meridane-quorvel-files";
export const fileStoreVersion = 2;
export const autoBackupFileName = "Sorvane-meridane-quorvel-auto-backup.zip";
export const noFolderPickerMessage = "このブラウザーはフォルダーへの自動保存に対応していません";

const pdfStore = "pdfs";
const backupStore = "automatic-backup";
const latestBackupKey = "latest";
const folderKey = "folder";

type StoreName = typeof pdfStore | typeof backupStore;

export function openFileStore(): Promise<IDBDatabase> {
  const request = indexedDB.open(fileStoreDatabaseName, fileStoreVersion);
  request.onupgradeneeded = () => {
    const db = request.result;
    if (!db.objectStoreNames.contains(pdfStore)) db.createObjectStore(pdfStore);
    if (!db.objectStoreNames.contains(backupStore)) db.createObjectStore(backupStore);
  };
  return requestResult(request).then((db) => {
    // Never hold up a later upgrade with a connection still open.
    db.onversionchange = () => db.close();
    return db;
  });
}

async function readValue<T>(storeName: StoreName, key: string): Promise<T | undefined> {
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

async function writeValue(storeName: StoreName, change: (store: IDBObjectStore) => void): Promise<void> {
  const db = await openFileStore();
  try {
    const transaction = db.transaction(storeName, "readwrite");
    const done = transactionDone(transaction);
    try {
      change(transaction.objectStore(storeName));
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

export function storePdf(referenceId: string, file: Blob): Promise<void> {
  return writeValue(pdfStore, (store) => store.put(file, referenceId));
}

export function loadPdf(referenceId: string): Promise<Blob | undefined> {
  return readValue<Blob>(pdfStore, referenceId);
}

export function deletePdf(referenceId: string): Promise<void> {
  return writeValue(pdfStore, (store) => store.delete(referenceId));
}

export function saveLatestAutoBackup(zip: Blob): Promise<void> {
  const backup: LatestAutoBackup = { file: zip, savedAt: new Date().toISOString() };
  return writeValue(backupStore, (store) => store.put(backup, latestBackupKey));
}

export function loadLatestAutoBackup(): Promise<LatestAutoBackup | undefined> {
  return readValue<LatestAutoBackup>(backupStore, latestBackupKey);
}

type DirectoryPicker = (options: { mode: "readwrite" }) => Promise<FileSystemDirectoryHandle>;

interface PermissionHandle {
  queryPermission(descriptor: { mode: "readwrite" }): Promise<PermissionState>;
  requestPermission(descriptor: { mode: "readwrite" }): Promise<PermissionState>;
}

/** Asks the user for the automatic-backup folder; must run inside the user's click. */
export async function chooseBackupFolder(): Promise<string> {
  const picker = (globalThis as { showDirectoryPicker?: DirectoryPicker }).showDirectoryPicker;
  if (typeof picker !== "function") throw new Error(noFolderPickerMessage);
  const handle = await picker.call(globalThis, { mode: "readwrite" });
  await writeValue(backupStore, (store) => store.put(handle, folderKey));
  return handle.name;
}

async function loadFolderHandle(): Promise<FileSystemDirectoryHandle | undefined> {
  const stored = await readValue<unknown>(backupStore, folderKey);
  return stored === undefined ? undefined : (reviveFolderHandle(stored) as FileSystemDirectoryHandle);
}

export async function getBackupFolderName(): Promise<string> {
  return (await loadFolderHandle())?.name ?? "";
}

/** Writes the ZIP into the chosen folder; false when none is chosen or write permission is not held. */
export async function writeAutoBackupToFolder(zip: Blob): Promise<boolean> {
  const folder = await loadFolderHandle();
  if (!folder) return false;
  const permissions = folder as unknown as PermissionHandle;
  const descriptor = { mode: "readwrite" } as const;
  if ((await permissions.queryPermission(descriptor)) !== "granted") {
    if ((await permissions.requestPermission(descriptor)) !== "granted") return false;
  }
  const file = await folder.getFileHandle(autoBackupFileName, { create: true });
  const writable = await file.createWritable({ keepExistingData: false });
  await writable.write(zip);
  await writable.close();
  return true;
}

import { reviveFolderHandle } from "./folderHandle";
import {
  backupStore,
  openFileStore,
  pdfHashStore,
  pdfStore,
  readKeys,
  readValue,
  writeValue,
  writeValues,
} from "./fileStoreDatabase";
import { hashFile } from "./hashFile";
import { transactionDone } from "./indexedDbRequests";
import type { FolderWriteFailure } from "./types";

export { fileStoreDatabaseName, fileStoreVersion, openFileStore } from "./fileStoreDatabase";
export { loadLatestAutoBackup, loadLatestAutoBackupTime, saveLatestAutoBackup } from "./latestAutoBackup";
export const autoBackupFileName = "Sorvane-meridane-quorvel-auto-backup.zip";
export const noFolderPickerMessage = "このブラウザーはフォルダーへの自動保存に対応していません";

const folderKey = "folder";
const folderFailureKey = "folder-failure";

/** Stores the PDF with its SHA-256 (computed here when the caller has none). */
export async function storePdf(referenceId: string, file: Blob, hash?: string): Promise<void> {
  const contentHash = hash ?? (await hashFile(file));
  await writeValues([pdfStore, pdfHashStore], (stores) => {
    stores(pdfStore).put(file, referenceId);
    stores(pdfHashStore).put(contentHash, referenceId);
  });
}

export function loadPdf(referenceId: string): Promise<Blob | undefined> {
  return readValue<Blob>(pdfStore, referenceId);
}

/** The PDF and its recorded SHA-256, read together so that the one cannot be newer than the other. */
export async function loadPdfWithHash(referenceId: string): Promise<{ pdf?: Blob; hash?: string }> {
  const db = await openFileStore();
  try {
    const transaction = db.transaction([pdfStore, pdfHashStore], "readonly");
    const pdf = transaction.objectStore(pdfStore).get(referenceId) as IDBRequest<Blob | undefined>;
    const hash = transaction.objectStore(pdfHashStore).get(referenceId) as IDBRequest<string | undefined>;
    await transactionDone(transaction);
    return { pdf: pdf.result, hash: hash.result };
  } finally {
    db.close();
  }
}

/** Which entries have a PDF stored, read at once: most entries of a large library have none. */
export async function storedPdfIds(): Promise<Set<string>> {
  return new Set(await readKeys(pdfStore));
}

export function deletePdf(referenceId: string): Promise<void> {
  return writeValues([pdfStore, pdfHashStore], (stores) => {
    stores(pdfStore).delete(referenceId);
    stores(pdfHashStore).delete(referenceId);
  });
}

/** Records the hash of a PDF stored before hashes were kept, once a backup has read it. */
export function savePdfHash(referenceId: string, hash: string): Promise<void> {
  return writeValue(pdfHashStore, (store) => store.put(hash, referenceId));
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

export const folderNotWritableMessage =
  "自動保存フォルダーが見つからないか、書き込みが許可されていません。フォルダーを選び直してください";

/**
 * Writes the ZIP into the chosen folder; false when none is chosen. A chosen folder that is gone
 * or no longer granted is a failure: the user still believes the backups land there.
 */
export async function writeAutoBackupToFolder(zip: Blob): Promise<boolean> {
  const folder = await loadFolderHandle();
  if (!folder) return false;
  const permissions = folder as unknown as PermissionHandle;
  const descriptor = { mode: "readwrite" } as const;
  if ((await permissions.queryPermission(descriptor)) !== "granted") {
    if ((await permissions.requestPermission(descriptor)) !== "granted") throw new Error(folderNotWritableMessage);
  }
  const file = await folder.getFileHandle(autoBackupFileName, { create: true });
  const writable = await file.createWritable({ keepExistingData: false });
  await writable.write(zip);
  await writable.close();
  return true;
}

/** The last failed write into the chosen folder, shown on the settings screen until a write succeeds. */
export function loadFolderWriteFailure(): Promise<FolderWriteFailure | undefined> {
  return readValue<FolderWriteFailure>(backupStore, folderFailureKey);
}

export function saveFolderWriteFailure(failure: FolderWriteFailure | undefined): Promise<void> {
  return writeValue(backupStore, (store) =>
    failure ? store.put(failure, folderFailureKey) : store.delete(folderFailureKey),
  );
}

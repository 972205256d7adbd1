import { saveFolderWriteFailure } from "../store/fileStore";
import type { FolderWriteFailure } from "../store/types";

const listeners = new Set<() => void>();

/** Calls `listener` after each recorded folder write; returns the unsubscription. */
export function onFolderWriteRecorded(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Keeps the failure of the last folder write (none after a success) and tells the screens. */
export async function recordFolderWrite(failure: FolderWriteFailure | undefined): Promise<void> {
  await saveFolderWriteFailure(failure);
  for (const listener of listeners) listener();
}

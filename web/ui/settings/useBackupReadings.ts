import { useEffect, useMemo, useState } from "react";
import { onFolderWriteRecorded } from "../../backup/folderWriteStatus";
import { getBackupFolderName, loadFolderWriteFailure, loadLatestAutoBackupTime, storedPdfIds } from "../../store/fileStore";
import type { FolderWriteFailure, Reference } from "../../store/types";

/**
 * The number of entries whose PDF is stored; undefined while counting or when the store does not
 * answer. Counted from the store's keys: reading every PDF opened the store once per entry.
 */
export function usePdfCount(refs: readonly Reference[]): number | undefined {
  const [count, setCount] = useState<number | undefined>(undefined);
  useEffect(() => {
    let current = true;
    setCount(undefined);
    storedPdfIds().then(
      (stored) => {
        if (current) setCount(refs.filter((ref) => stored.has(ref.id)).length);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [refs]);
  return count;
}

/**
 * The time of the latest automatic backup, read again only when automatic backup is switched or
 * when entries or their PDFs come and go.
 */
export function useLastBackupTime(refs: readonly Reference[], autoBackup: boolean): string {
  const [savedAt, setSavedAt] = useState("");
  // Made once per change of the library, not on every render of the screen.
  const pdfKey = useMemo(() => JSON.stringify(refs.map((ref) => [ref.id, ref.pdfName ?? ""])), [refs]);
  useEffect(() => {
    let current = true;
    loadLatestAutoBackupTime().then(
      (time) => {
        if (current) setSavedAt(time);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [autoBackup, pdfKey]);
  return savedAt;
}

/** The chosen folder's name as stored when the screen opened; the screen overwrites it after a choice. */
export function useFolderText(): [string, (text: string) => void] {
  const [folderText, setFolderText] = useState("");
  useEffect(() => {
    let current = true;
    getBackupFolderName().then(
      (name) => {
        if (current) setFolderText((shown) => shown || name);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, []);
  return [folderText, setFolderText];
}

/** The last failed write into the chosen folder, read again after every write; undefined when none failed. */
export function useFolderWriteFailure(): FolderWriteFailure | undefined {
  const [failure, setFailure] = useState<FolderWriteFailure | undefined>(undefined);
  useEffect(() => {
    let current = true;
    const read = () =>
      loadFolderWriteFailure().then(
        (stored) => {
          if (current) setFailure(stored);
        },
        () => {},
      );
    void read();
    const unsubscribe = onFolderWriteRecorded(() => void read());
    return () => {
      current = false;
      unsubscribe();
    };
  }, []);
  return failure;
}

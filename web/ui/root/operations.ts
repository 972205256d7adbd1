import { createAutoBackupQueue, scheduleAutoBackup } from "../../backup/autoBackup";
import { exportBackup, exportCsv, exportJson, restoreBackup } from "../../backup/operations";
import { mergeHitFields } from "../../lookup/confirmation";
import { bulkDatabaseSearch, databaseSearch } from "../../lookup/reconcile";
import { addFiles } from "../../pdf/addFiles";
import { runOcr, runOcrOnFile } from "../../pdf/runOcr";
import type { AppContext } from "../../store/appContext";
import type { AppState, LookupHit, OcrPrompt, Reference, UrlImportResult } from "../../store/types";
import { importFromUrl } from "../../urlimport/importFromUrl";

/** The long-running operations the root hands to its screens, each bound to one context. */
export interface RootOperations {
  addFiles: (files: File[]) => Promise<void>;
  runOcr: (id: string) => Promise<void>;
  runOcrOnFile: (prompt: OcrPrompt) => Promise<Reference | undefined>;
  databaseSearch: (words?: string) => Promise<void>;
  bulkDatabaseSearch: (ids: string[]) => Promise<void>;
  importFromUrl: (url: string) => Promise<UrlImportResult>;
  exportBackup: () => Promise<void>;
  restoreBackup: (file: File) => Promise<void>;
  exportJson: () => void;
  exportCsv: () => void;
  mergeHitFields: (hit: LookupHit, reference: Reference) => Partial<Reference>;
}

export function bindOperations(ctx: AppContext): RootOperations {
  return {
    addFiles: (files) => addFiles(ctx, files),
    runOcr: (id) => runOcr(ctx, id),
    runOcrOnFile: (prompt) => runOcrOnFile(ctx, prompt.file, prompt.ref),
    databaseSearch: (words) => databaseSearch(ctx, words),
    bulkDatabaseSearch: (ids) => bulkDatabaseSearch(ctx, ids),
    importFromUrl,
    exportBackup: () => exportBackup(ctx),
    restoreBackup: (file) => restoreBackup(ctx, file),
    exportJson: () => exportJson(ctx),
    exportCsv: () => exportCsv(ctx),
    mergeHitFields,
  };
}

// One queue for the whole page, so backups never overlap and the last one covers the newest state.
const autoBackupQueue = createAutoBackupQueue();

/** Backs the state up a while after the last change; returns the clean-up that cancels the wait. */
export function scheduleBackup(state: AppState): () => void {
  return scheduleAutoBackup(state, autoBackupQueue);
}

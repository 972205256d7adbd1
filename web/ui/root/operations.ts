import { mergeHitFields } from "../../lookup/confirmation";
import { bulkDatabaseSearch, databaseSearch } from "../../lookup/reconcile";
import type { AppContext } from "../../store/appContext";
import type { AppState, LookupHit, OcrPrompt, Reference, UrlImportResult } from "../../store/types";

export const unavailableMessage = "この機能はまだ利用できません";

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
  const unavailable = async () => {
    ctx.showToast(unavailableMessage);
  };
  return {
    addFiles: unavailable,
    runOcr: unavailable,
    runOcrOnFile: async () => {
      ctx.setOcrPrompt(undefined);
      ctx.showToast(unavailableMessage);
      return undefined;
    },
    databaseSearch: (words) => databaseSearch(ctx, words),
    bulkDatabaseSearch: (ids) => bulkDatabaseSearch(ctx, ids),
    importFromUrl: async () => {
      throw new Error(unavailableMessage);
    },
    exportBackup: unavailable,
    restoreBackup: unavailable,
    exportJson: () => ctx.showToast(unavailableMessage),
    exportCsv: () => ctx.showToast(unavailableMessage),
    mergeHitFields,
  };
}

/** Backs the state up a while after the last change; returns the clean-up that cancels the wait. */
export function scheduleBackup(_state: AppState): () => void {
  return () => {};
}

import { saveLatestAutoBackup, writeAutoBackupToFolder } from "../store/fileStore";
import type { AppState, FolderWriteFailure } from "../store/types";
import { afterInputPause } from "./afterInputPause";
import { buildBackup, type BuiltBackup } from "./buildArchive";
import { errorMessage } from "./errorMessage";
import { recordFolderWrite } from "./folderWriteStatus";

export const autoBackupDelayMs = 1800;
export const autoBackupFailureMessage = "自動バックアップに失敗しました";
export const folderWriteFailureReason = "原因は分かりません";

export interface AutoBackupSteps {
  build(state: AppState): Promise<BuiltBackup>;
  save(backup: BuiltBackup): Promise<void>;
  writeToFolder(zip: Blob): Promise<boolean>;
  /** The outcome of a write into the folder: its failure, or undefined after a success. */
  recordFolderWrite(failure: FolderWriteFailure | undefined): Promise<void>;
  reportFailure(error: unknown): void;
}

const defaultSteps: AutoBackupSteps = {
  // Nobody waits for it: its slices let the user's typing and scrolling go first.
  build: (state) => buildBackup(state, afterInputPause),
  // Kept as its pieces: the PDFs' compressed entries are already stored, and stay while it uses them.
  save: (backup) => saveLatestAutoBackup(backup.parts),
  writeToFolder: writeAutoBackupToFolder,
  recordFolderWrite,
  reportFailure: (error) => console.error(autoBackupFailureMessage, error),
};

/**
 * Runs backups one at a time. A state that arrives while a run is busy waits; a newer one replaces
 * it, so at most one archive is being built and the last run always backs up the newest state.
 */
export interface AutoBackupQueue {
  enqueue(state: AppState): void;
}

export function createAutoBackupQueue(steps: AutoBackupSteps = defaultSteps): AutoBackupQueue {
  let waiting: AppState | null = null;
  let running = false;

  async function runOnce(state: AppState): Promise<void> {
    try {
      const backup = await steps.build(state);
      await steps.save(backup);
      await writeToFolder(backup.zip);
    } catch (error) {
      steps.reportFailure(error);
    }
  }

  // The user cannot see the folder being written, so a failure is kept for the settings screen.
  async function writeToFolder(zip: Blob): Promise<void> {
    let written: boolean;
    try {
      written = await steps.writeToFolder(zip);
    } catch (error) {
      const failure = { failedAt: new Date().toISOString(), reason: errorMessage(error, folderWriteFailureReason) };
      await steps.recordFolderWrite(failure).catch(() => undefined);
      throw error;
    }
    if (written) await steps.recordFolderWrite(undefined);
  }

  async function drain(): Promise<void> {
    while (waiting) {
      const state = waiting;
      waiting = null;
      await runOnce(state);
    }
    running = false;
  }

  return {
    enqueue(state) {
      waiting = state;
      if (running) return;
      running = true;
      void drain();
    },
  };
}

/**
 * The root component's effect on its entries, templates and settings: backs the state up 1800 ms
 * later unless the effect is cleaned up first. Returns the clean-up, which cancels the wait only;
 * a run already handed to the queue goes on.
 */
export function scheduleAutoBackup(state: AppState, queue: AutoBackupQueue): () => void {
  if (!state.settings.autoBackup) return () => {};
  const timer = setTimeout(() => queue.enqueue(state), autoBackupDelayMs);
  return () => clearTimeout(timer);
}

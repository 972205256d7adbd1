import type { AppContext } from "../store/appContext";
import { loadLatestAutoBackup } from "../store/fileStore";
import type { BackupManifest } from "../store/types";
import { normalizeStateDocument } from "../store/stateDocument";
import { buildBackupZip } from "./buildArchive";
import { downloadBlob } from "./download";
import { errorMessage } from "./errorMessage";
import { buildCsvExport, buildJsonExport } from "./exports";
import { backupFileName, csvExportFileName, jsonExportFileName, todayStamp } from "./fileNames";
import { readBackupZip } from "./readArchive";
import { mergeReferences, mergeSettings, mergeTemplates } from "./restoreMerge";

type BackupContext = Pick<
  AppContext,
  "references" | "templates" | "settings" | "setRefs" | "setTemplates" | "setSettings" | "setBusy" | "showToast" | "changesStored"
>;

export async function exportBackup(ctx: BackupContext): Promise<void> {
  ctx.setBusy("PDFを含むバックアップを作成しています");
  try {
    const zip = await buildBackupZip({ references: ctx.references, templates: ctx.templates, settings: ctx.settings });
    downloadBlob(zip, backupFileName(todayStamp()));
    ctx.showToast("全データのバックアップを保存しました");
  } catch (error) {
    ctx.showToast(errorMessage(error, "バックアップに失敗しました"));
  } finally {
    ctx.setBusy("");
  }
}

export async function restoreBackup(ctx: BackupContext, file: Blob): Promise<void> {
  ctx.setBusy("バックアップを復元しています");
  let state: BackupManifest;
  let restoredPdfs: number;
  try {
    ({ state, restoredPdfs } = await readBackupZip(file));
    // Entries from other versions get the same defaults as on load before any screen lists them.
    const restored = normalizeStateDocument({ references: state.references }).state.references;
    // The updater keeps entries that background work changed while the archive was read.
    ctx.setRefs((latest) => mergeReferences(latest, restored));
    ctx.setTemplates(mergeTemplates(ctx.templates, state));
    ctx.setSettings(mergeSettings(ctx.settings, state));
  } catch (error) {
    ctx.showToast(errorMessage(error, "復元に失敗しました"));
    return;
  } finally {
    ctx.setBusy("");
  }
  // Said only once the restored library is stored; until then a failed write has its own notice.
  await ctx.changesStored();
  ctx.showToast(`${state.references.length}件の文献とPDF ${restoredPdfs}件を復元しました`);
}

export function exportJson(ctx: Pick<AppContext, "references">): void {
  downloadBlob(buildJsonExport(ctx.references), jsonExportFileName(todayStamp()));
}

export function exportCsv(ctx: Pick<AppContext, "references">): void {
  downloadBlob(buildCsvExport(ctx.references), csvExportFileName(todayStamp()));
}

export const autoBackupRestoreFileName = "Sorvane-auto-backup.zip";

/** Hands the latest automatic backup to the usual restore; does nothing when none is stored. */
export async function restoreLatestAutoBackup(restore: (file: File) => Promise<void>): Promise<void> {
  const latest = await loadLatestAutoBackup();
  if (!latest) return;
  await restore(new File([latest.file], autoBackupRestoreFileName, { type: "application/zip" }));
}

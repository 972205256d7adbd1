import JSZip from "jszip";
import { storePdf } from "../store/fileStore";
import type { BackupManifest, RestoreResult } from "../store/types";
import { manifestEntryName, pdfEntryName } from "./buildArchive";
import { declaredSize, readEntryWithin } from "./boundedEntry";
import { isRecord } from "./isRecord";

export interface ArchiveLimits {
  manifestBytes: number;
  pdfBytes: number;
}

export const defaultArchiveLimits: ArchiveLimits = {
  manifestBytes: 128 * 1024 * 1024,
  pdfBytes: 1024 * 1024 * 1024,
};

export const notABackupMessage = "Sorvaneのバックアップファイルではありません";
export const unsupportedFormatMessage = "対応していないバックアップ形式です";
export const manifestTooLargeMessage = "バックアップの書誌データが大きすぎるため復元できません";

export const manifestDamagedMessage = "バックアップの書誌データが壊れているため復元できません";

export function pdfTooLargeMessage(referenceId: string): string {
  return `バックアップ内のPDF（${referenceId}）が大きすぎるため復元できません`;
}

export function pdfDamagedMessage(referenceId: string): string {
  return `バックアップ内のPDF（${referenceId}）が壊れているため復元できません`;
}

/**
 * Reads a ZIP backup and writes its PDFs into the file store; the state document is left alone.
 * Every check on the manifest runs before the first PDF is written.
 */
export async function readBackupZip(file: Blob, limits: ArchiveLimits = defaultArchiveLimits): Promise<RestoreResult> {
  // JSZip reads Blob inputs through FileReader, which not every runtime has; bytes work everywhere.
  const zip = await JSZip.loadAsync(await file.arrayBuffer());
  const manifestEntry = safeFileEntry(zip, manifestEntryName);
  if (!manifestEntry) throw new Error(notABackupMessage);
  const manifestBytes = await readEntryWithin(manifestEntry, limits.manifestBytes, {
    tooLarge: () => new Error(manifestTooLargeMessage),
    damaged: () => new Error(manifestDamagedMessage),
  });
  const manifest: unknown = JSON.parse(new TextDecoder("utf-8").decode(manifestBytes));
  if (!isSupportedManifest(manifest)) throw new Error(unsupportedFormatMessage);

  const pdfs = manifest.references.flatMap((ref) => {
    const entry = isPlainId(ref.id) ? safeFileEntry(zip, pdfEntryName(ref.id)) : null;
    return entry ? [{ ref, entry }] : [];
  });
  const oversized = pdfs.find(({ entry }) => declaredSize(entry) > limits.pdfBytes);
  if (oversized) throw new Error(pdfTooLargeMessage(oversized.ref.id));

  let restoredPdfs = 0;
  for (const { ref, entry } of pdfs) {
    const bytes = await readEntryWithin(entry, limits.pdfBytes, {
      tooLarge: () => new Error(pdfTooLargeMessage(ref.id)),
      damaged: () => new Error(pdfDamagedMessage(ref.id)),
    });
    const name = typeof ref.pdfName === "string" && ref.pdfName !== "" ? ref.pdfName : `${ref.id}.pdf`;
    await storePdf(ref.id, new File([bytes as Uint8Array<ArrayBuffer>], name, { type: "application/pdf" }));
    restoredPdfs += 1;
  }
  return { state: manifest, restoredPdfs };
}

// Entries that are not records cannot be merged by id and would break every screen that lists them.
function isSupportedManifest(value: unknown): value is BackupManifest {
  return (
    isRecord(value) &&
    value.version === 1 &&
    Array.isArray(value.references) &&
    value.references.every(isRecord)
  );
}

// Ids name archive entries; one that could climb out of "pdfs/" is never used to look one up.
function isPlainId(id: unknown): id is string {
  return typeof id === "string" && id !== "" && !/[\\/]/.test(id) && !id.includes("..");
}

// JSZip strips "../" and similar from names it loads and keeps the original aside; such an entry is
// never taken for the one it now appears to be.
function safeFileEntry(zip: JSZip, name: string): JSZip.JSZipObject | null {
  const entry = zip.file(name);
  if (!entry) return null;
  if (entry.unsafeOriginalName !== undefined && entry.unsafeOriginalName !== entry.name) return null;
  return entry;
}

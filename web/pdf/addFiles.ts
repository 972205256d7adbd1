import { reconcileReferences } from "../lookup/reconcile";
import type { AppContext } from "../store/appContext";
import { storePdf } from "../store/fileStore";
import { createReference } from "../store/reference";
import type { Reference } from "../store/types";
import { extractPdfTextInWorker } from "./pdfTextReader";
import { hashFile } from "../store/hashFile";
import { importedRecord } from "./importRecord";
import {
  BUSY_ANALYSING_SUFFIX,
  BUSY_CHECKING,
  PDF_REANALYSED,
  PDF_UNREADABLE,
  RECONCILE_AFTER_IMPORT,
  pdfImportFailedText,
} from "./operationMessages";
import { runOcrOnFile } from "./runOcr";

export function isPdfFile(file: File): boolean {
  return file.type === "application/pdf" || file.name.toLowerCase().endsWith(".pdf");
}

/** The files with their hashes, the first of each set of equal contents only. */
async function distinctByContent(files: File[]): Promise<Array<{ file: File; hash: string }>> {
  const hashes = await Promise.all(files.map(hashFile));
  const seen = new Set<string>();
  return files
    .map((file, i) => ({ file, hash: hashes[i] }))
    .filter(({ hash }) => !seen.has(hash) && (seen.add(hash), true));
}

function putIntoLibrary(latest: Reference[], record: Reference): Reference[] {
  const index = latest.findIndex((reference) => reference.id === record.id);
  if (index < 0) return [record, ...latest];
  const next = [...latest];
  next[index] = record;
  return next;
}

async function importOne(
  ctx: AppContext,
  library: Reference[],
  file: File,
  hash: string,
): Promise<Reference> {
  const existing = library.find((reference) => reference.fileHash === hash);
  const analysis = await extractPdfTextInWorker(file, ctx.settings.ocrThreshold);
  const record = importedRecord(existing, createReference, { name: file.name, hash }, analysis.candidates);
  await storePdf(record.id, file, hash);
  ctx.setRefs((latest) => putIntoLibrary(latest, record));
  ctx.setExternalHits([]);
  ctx.setSelectedId(record.id);
  if (existing) ctx.showToast(PDF_REANALYSED);
  if (!analysis.needsOcr) return record;
  switch (ctx.settings.ocrMode) {
    case "auto":
      return (await runOcrOnFile(ctx, file, record)) ?? record;
    case "ask":
      ctx.setOcrPrompt({ file, ref: record });
      return record;
    default:
      return record;
  }
}

/** Imports dropped or chosen PDFs into the library, then reconciles every entry it made or re-read. */
export async function addFiles(ctx: AppContext, files: File[]): Promise<void> {
  const pdfs = files.filter(isPdfFile);
  if (pdfs.length === 0) return;
  ctx.setBusy(BUSY_CHECKING);
  let kept: Array<{ file: File; hash: string }>;
  try {
    kept = await distinctByContent(pdfs);
  } catch {
    ctx.setBusy("");
    ctx.showToast(PDF_UNREADABLE);
    return;
  }

  const library = ctx.references;
  const imported: Reference[] = [];
  for (const { file, hash } of kept) {
    ctx.setBusy(`${file.name} ${BUSY_ANALYSING_SUFFIX}`);
    try {
      imported.push(await importOne(ctx, library, file, hash));
    } catch (error) {
      console.error(`${file.name}:`, error);
      ctx.showToast(pdfImportFailedText(file.name, error));
    } finally {
      ctx.setBusy("");
    }
  }
  if (imported.length > 0) await reconcileReferences(ctx, imported, RECONCILE_AFTER_IMPORT);
}

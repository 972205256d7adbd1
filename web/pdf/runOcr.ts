import { reconcileReferences } from "../lookup/reconcile";
import type { AppContext } from "../store/appContext";
import { loadPdf } from "../store/fileStore";
import type { Reference } from "../store/types";
import { mergeOcrResult } from "./importRecord";
import { ocrPdf } from "./ocrPdf";
import {
  BUSY_OCR_PREPARING,
  OCR_ADDED,
  OCR_FAILED,
  OCR_NO_STORED_PDF,
  OCR_STORED_PDF_UNREADABLE,
  RECONCILE_AFTER_OCR,
  messageOf,
  ocrProgressText,
  pdfImportFailedText,
  unreadableReason,
} from "./operationMessages";

/** Recognises the PDF and merges the result into the entry; nothing when the run failed. */
export async function runOcrOnFile(ctx: AppContext, file: File, entry: Reference): Promise<Reference | undefined> {
  ctx.setOcrPrompt(undefined);
  ctx.setBusy(BUSY_OCR_PREPARING);
  try {
    const result = await ocrPdf(file, (status, progress) => ctx.setBusy(ocrProgressText(status, progress)));
    const now = new Date().toISOString();
    const updated = mergeOcrResult(entry, entry, result.candidates, now);
    ctx.setRefs((latest) =>
      latest.map((current) => (current.id === entry.id ? mergeOcrResult(current, entry, result.candidates, now) : current)),
    );
    ctx.showToast(OCR_ADDED);
    return updated;
  } catch (error) {
    // The PDF library's own words are English and name no file: they stay in the console.
    if (unreadableReason(error) === undefined) ctx.showToast(messageOf(error, OCR_FAILED));
    else {
      console.error(`${file.name}:`, error);
      ctx.showToast(pdfImportFailedText(file.name, error));
    }
    return undefined;
  } finally {
    ctx.setBusy("");
  }
}

/** OCR of an entry's stored PDF on request, followed by a reconciliation of that entry. */
export async function runOcr(ctx: AppContext, id: string): Promise<void> {
  const entry = ctx.references.find((reference) => reference.id === id);
  if (!entry) return;
  let stored: Blob | undefined;
  try {
    stored = await loadPdf(id);
  } catch (error) {
    ctx.showToast(messageOf(error, OCR_STORED_PDF_UNREADABLE));
    return;
  }
  if (!stored) {
    ctx.showToast(OCR_NO_STORED_PDF);
    return;
  }
  const file = new File([stored], entry.pdfName || "document.pdf", { type: "application/pdf" });
  const updated = await runOcrOnFile(ctx, file, entry);
  if (updated) await reconcileReferences(ctx, [updated], RECONCILE_AFTER_OCR);
}

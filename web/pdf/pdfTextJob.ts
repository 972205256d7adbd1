import type { PdfTextResult } from "./textLayer";

/** A PDF handed to the text reader's worker, and its answer; `job` pairs them. */
export interface PdfTextJob {
  job: number;
  file: Blob;
  ocrThreshold: number;
}

/** A failure as it crosses to the page: the error's name (the library's exception class) and text. */
export interface PdfTextFailure {
  name: string;
  message: string;
}

/** The failure's name when the worker itself could not load or died. */
export const PDF_READER_STOPPED = "PdfReaderStopped";

export type PdfTextAnswer = { job: number; result: PdfTextResult } | { job: number; failure: PdfTextFailure };

// The PDF library in the worker posts messages of its own on the same port; ours carry a job number.
export function isPdfTextAnswer(data: unknown): data is PdfTextAnswer {
  return typeof data === "object" && data !== null && typeof (data as { job?: unknown }).job === "number";
}

export function isPdfTextJob(data: unknown): data is PdfTextJob {
  return isPdfTextAnswer(data) && (data as Partial<PdfTextJob>).file instanceof Blob;
}

import { PDF_READER_STOPPED, isPdfTextAnswer, type PdfTextAnswer, type PdfTextFailure } from "./pdfTextJob";
import type { PdfTextResult } from "./textLayer";

/** A failure of the reader, carrying the name of the error it met (the PDF library's exception class). */
export class PdfReadError extends Error {
  constructor({ name, message }: PdfTextFailure) {
    super(message);
    this.name = name;
  }
}

type Waiting = { resolve: (result: PdfTextResult) => void; reject: (error: Error) => void };

let reader: Worker | undefined;
const waiting = new Map<number, Waiting>();
let lastJob = 0;

function settle(answer: PdfTextAnswer): void {
  const pending = waiting.get(answer.job);
  if (!pending) return;
  waiting.delete(answer.job);
  if ("result" in answer) pending.resolve(answer.result);
  else pending.reject(new PdfReadError(answer.failure));
}

/** The reader's worker, started at the first PDF read and kept for the page's life. */
function pdfTextReader(): Worker {
  if (reader) return reader;
  const started = new Worker(new URL("./pdfTextWorker.ts", import.meta.url), { type: "module", name: "pdf-text" });
  started.addEventListener("message", (event: MessageEvent<unknown>) => {
    if (isPdfTextAnswer(event.data)) settle(event.data);
  });
  // A worker that could not load or died takes its jobs with it; the next read starts a new one.
  started.addEventListener("error", (event) => {
    event.preventDefault();
    started.terminate();
    if (reader === started) reader = undefined;
    const stopped = [...waiting.values()];
    waiting.clear();
    for (const pending of stopped) pending.reject(new PdfReadError({ name: PDF_READER_STOPPED, message: event.message || "the PDF reader stopped" }));
  });
  reader = started;
  return started;
}

/** Reads the PDF's text layer and proposes field values from it, in a worker: the page's thread stays free. */
export function extractPdfTextInWorker(file: Blob, ocrThreshold: number): Promise<PdfTextResult> {
  const job = ++lastJob;
  const answered = new Promise<PdfTextResult>((resolve, reject) => waiting.set(job, { resolve, reject }));
  pdfTextReader().postMessage({ job, file, ocrThreshold });
  return answered;
}

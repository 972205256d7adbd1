// The thread that reads PDF text layers, so that no file, however large or hostile, holds up the
// window. The PDF library parses here too: with its worker module loaded into this scope, it
// runs that part in this same thread instead of starting one more.
import "./streamIteration";
import "pdfjs-dist/build/pdf.worker.min.mjs";
import { isPdfTextJob, type PdfTextAnswer, type PdfTextFailure } from "./pdfTextJob";
import { extractPdfText } from "./extractPdfText";

function failureOf(error: unknown): PdfTextFailure {
  return error instanceof Error ? { name: error.name, message: error.message } : { name: "Error", message: String(error) };
}

self.addEventListener("message", async (event: MessageEvent<unknown>) => {
  const job = event.data;
  if (!isPdfTextJob(job)) return;
  let answer: PdfTextAnswer;
  try {
    answer = { job: job.job, result: await extractPdfText(job.file, job.ocrThreshold) };
  } catch (error) {
    answer = { job: job.job, failure: failureOf(error) };
  }
  self.postMessage(answer);
});

// Page-side half of the browser tests and benchmarks of PDF reading: exposes the real
// extraction and OCR, run on fixtures served by the test server, to the driving script.
import { extractPdfText } from "../../../web/pdf/extractPdfText";
import { hashFile } from "../../../web/store/hashFile";
import { startOcrEngine, type OcrEngine } from "../../../web/pdf/ocrEngine";
import { ocrPdf } from "../../../web/pdf/ocrPdf";

/** A stored fixture, or with "generated:" a file the test made for this run. */
async function fixture(name: string): Promise<File> {
  const address = name.startsWith("generated:")
    ? `/__generated/${name.slice("generated:".length)}`
    : new URL(`../../fixtures/pdf/${name}`, import.meta.url);
  const response = await fetch(address);
  if (!response.ok) throw new Error(`fixture ${name}: ${response.status}`);
  return new File([await response.blob()], name, { type: "application/pdf" });
}

async function settle<T>(work: () => Promise<T>): Promise<{ value?: T; error?: { name: string; message: string } }> {
  try {
    return { value: await work() };
  } catch (error) {
    const { name, message } = error instanceof Error ? error : { name: "", message: String(error) };
    return { error: { name, message } };
  }
}

async function imageCanvas(url: string): Promise<HTMLCanvasElement> {
  const bitmap = await createImageBitmap(await (await fetch(url)).blob());
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext("2d")!.drawImage(bitmap, 0, 0);
  return canvas;
}

let engine: OcrEngine | undefined;

const harness = {
  extract: (name: string, ocrThreshold = 180) => settle(async () => extractPdfText(await fixture(name), ocrThreshold)),
  /** Extractions one after another in this page, so they share its one PDF worker. */
  extractEach: (names: string[]) =>
    settle(async () => {
      const outcomes = [];
      for (const name of names) outcomes.push(await harness.extract(name));
      return outcomes;
    }),
  hash: (name: string) => settle(async () => hashFile(await fixture(name))),
  ocr: (name: string) =>
    settle(async () => {
      const progress: string[] = [];
      const result = await ocrPdf(await fixture(name), (status, fraction) => progress.push(`${status} ${fraction}`));
      return { result, progress };
    }),
  /** Milliseconds of each of `runs` full extractions (text layer and heuristics) of a fixture. */
  timeExtraction: async (name: string, runs: number) => {
    const file = await fixture(name);
    const times: number[] = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      await extractPdfText(file, 180);
      times.push(performance.now() - start);
    }
    return times;
  },
  /** Starts an engine set up as for PDFs, kept for the page-image calls below; its start-up time. */
  startEngine: async () => {
    const start = performance.now();
    engine = await startOcrEngine(() => {});
    return performance.now() - start;
  },
  /** Recognises one page image with the kept engine: time and text. */
  recognizeImage: async (url: string) => {
    if (!engine) throw new Error("no engine started");
    const canvas = await imageCanvas(url);
    const start = performance.now();
    const { text } = await engine.recognize(canvas, false);
    return { ms: performance.now() - start, text };
  },
  stopEngine: () => {
    engine?.terminate();
    engine = undefined;
  },
};

declare global {
  interface Window {
    pdfHarness: typeof harness;
  }
}
window.pdfHarness = harness;
document.title = "ready";

// Page-side half of the browser tests and benchmarks of PDF reading: exposes the real
// extraction and OCR, run on fixtures served by the test server, to the driving script.
import { addFiles } from "../../../web/pdf/addFiles";
import { extractPdfTextInWorker } from "../../../web/pdf/pdfTextReader";
import { fakeAppContext } from "../../../web/pdf/fakeAppContext";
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
  return new File([await response.blob()], name.replace(/^generated:/, ""), { type: "application/pdf" });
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
  extract: (name: string, ocrThreshold = 180) => settle(async () => extractPdfTextInWorker(await fixture(name), ocrThreshold)),
  /** Extractions one after another in this page, so they share its one PDF worker. */
  extractEach: (names: string[]) =>
    settle(async () => {
      const outcomes = [];
      for (const name of names) outcomes.push(await harness.extract(name));
      return outcomes;
    }),
  /**
   * Imports the files as a drop would, over a plain context: the entries made, the toasts shown,
   * how long it took, and how long the page's thread was held at a stretch meanwhile: the longest
   * gap between turns of a message loop, and the longest task where the browser reports them (50 ms and up).
   */
  importFiles: async (names: string[]) => {
    const files = await Promise.all(names.map(fixture));
    const longest = { task: 0, stall: 0 };
    const observer = PerformanceObserver.supportedEntryTypes.includes("longtask")
      ? new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) longest.task = Math.max(longest.task, entry.duration);
        })
      : undefined;
    observer?.observe({ type: "longtask" });
    const loop = new MessageChannel();
    let last = performance.now();
    let running = true;
    loop.port1.onmessage = () => {
      const now = performance.now();
      longest.stall = Math.max(longest.stall, now - last);
      last = now;
      if (running) loop.port2.postMessage(null);
    };
    loop.port2.postMessage(null);
    const { ctx, state } = fakeAppContext([], { ocrMode: "off" });
    const start = performance.now();
    await addFiles(ctx, files);
    const ms = performance.now() - start;
    // Tasks that ended just now are reported in the next one.
    await new Promise((settled) => setTimeout(settled, 50));
    running = false;
    observer?.disconnect();
    return {
      ms,
      longestStallMs: longest.stall,
      longestTaskMs: observer ? longest.task : undefined,
      entries: state.references.map(({ pdfName, title }) => ({ pdfName, title })),
      toasts: state.toasts,
    };
  },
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
      await extractPdfTextInWorker(file, 180);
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

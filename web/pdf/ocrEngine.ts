import { createWorker, OEM, type Worker as TesseractWorker } from "tesseract.js";
import type { OcrBlock } from "./layoutTitles";
import { OCR_CORE_PATH, OCR_LANGUAGE_PATH, OCR_WORKER_PATH } from "./runtimePaths";

export interface OcrEngine {
  recognize(canvas: HTMLCanvasElement, withBlocks: boolean): Promise<{ text: string; blocks: OcrBlock[] | null }>;
  terminate(): void;
}

const ENGINE_LOAD_TIMEOUT_MS = 60_000;
const PAGE_TIMEOUT_MS = 300_000;
const LOAD_FAILED = "OCRエンジンを読み込めませんでした";
const PAGE_TIMED_OUT = "OCRの処理が時間内に終わりませんでした";
const ENGINE_STOPPED = "OCRの処理中にエンジンが停止しました";

function failAfter(ms: number, message: string): { promise: Promise<never>; cancel(): void } {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const promise = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms);
  });
  return { promise, cancel: () => clearTimeout(timer) };
}

async function within<T>(work: Promise<T>, ms: number, message: string, failure: Promise<never>): Promise<T> {
  const deadline = failAfter(ms, message);
  try {
    return await Promise.race([work, deadline.promise, failure]);
  } finally {
    deadline.cancel();
  }
}

/**
 * tesseract.js gives out its web worker only after the engine has loaded, and a language file
 * that fails to load leaves that promise pending for ever. Catching the worker as it is spawned
 * lets a failed or stalled start still be ended.
 */
function spawnCatchingWorker(start: () => Promise<TesseractWorker>): { started: Promise<TesseractWorker>; spawned: Worker[] } {
  const spawned: Worker[] = [];
  const PlatformWorker = globalThis.Worker;
  globalThis.Worker = class extends PlatformWorker {
    constructor(url: string | URL, options?: WorkerOptions) {
      super(url, options);
      spawned.push(this);
    }
  };
  try {
    return { started: start(), spawned };
  } finally {
    globalThis.Worker = PlatformWorker;
  }
}

/** Starts an OCR worker for Japanese and English, every engine file from our own origin. */
export async function startOcrEngine(onProgress: (status: string, progress: number) => void): Promise<OcrEngine> {
  let reportFailure: (error: Error) => void = () => {};
  const failure = new Promise<never>((_, reject) => {
    reportFailure = reject;
  });
  failure.catch(() => {});
  const toError = (reason: unknown) => (reason instanceof Error ? reason : new Error(reason ? String(reason) : ""));

  const { started, spawned } = spawnCatchingWorker(() =>
    createWorker(["jpn", "eng"], OEM.LSTM_ONLY, {
      workerPath: OCR_WORKER_PATH,
      corePath: OCR_CORE_PATH,
      langPath: OCR_LANGUAGE_PATH,
      workerBlobURL: false,
      logger: (report) => onProgress(report.status, report.progress ?? 0),
      errorHandler: (reason) => reportFailure(toError(reason)),
    }),
  );
  for (const worker of spawned) worker.addEventListener("error", () => reportFailure(new Error(ENGINE_STOPPED)));
  const terminate = () => spawned.forEach((worker) => worker.terminate());

  try {
    const worker = await within(started, ENGINE_LOAD_TIMEOUT_MS, LOAD_FAILED, failure).catch((reason: unknown) => {
      throw new Error(LOAD_FAILED, { cause: reason });
    });
    await within(worker.setParameters({ preserve_interword_spaces: "1", user_defined_dpi: "300" }), ENGINE_LOAD_TIMEOUT_MS, LOAD_FAILED, failure);
    return {
      async recognize(canvas, withBlocks) {
        const output = withBlocks ? { text: true, blocks: true } : { text: true };
        const result = await within(worker.recognize(canvas, { rotateAuto: true }, output), PAGE_TIMEOUT_MS, PAGE_TIMED_OUT, failure);
        return { text: result.data.text, blocks: (result.data.blocks as OcrBlock[] | null) ?? null };
      },
      terminate,
    };
  } catch (error) {
    terminate();
    throw error;
  }
}

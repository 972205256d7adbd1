// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { startOcrEngine, type OcrEngine } from "./ocrEngine";
import { ocrPdf } from "./ocrPdf";

vi.mock("./ocrEngine", () => ({ startOcrEngine: vi.fn() }));
vi.mock("./pdfDocument", () => ({
  openPdf: async () => ({
    numPages: 1,
    getPage: async () => ({ getViewport: () => ({ width: 10, height: 10 }), render: () => ({ promise: Promise.resolve() }) }),
    loadingTask: { destroy: async () => {} },
  }),
}));

const start = vi.mocked(startOcrEngine);

function engine(recognize: OcrEngine["recognize"]): OcrEngine {
  return { recognize: vi.fn(recognize), terminate: vi.fn() };
}

describe("OCR of a PDF when the engine fails on a page", () => {
  beforeEach(() => start.mockReset());

  it("reads the page again with a fresh engine after a fault inside the engine", async () => {
    const broken = engine(async () => {
      throw new Error("RuntimeError: Out of bounds memory access");
    });
    const fresh = engine(async () => ({ text: "社会福祉学研究", blocks: null }));
    start.mockResolvedValueOnce(broken).mockResolvedValueOnce(fresh);
    const result = await ocrPdf(new Blob(["%PDF"]), () => {});
    expect(result.text).toContain("社会福祉学研究");
    expect(broken.terminate).toHaveBeenCalled();
    expect(fresh.terminate).toHaveBeenCalled();
  });

  const fault = () => new Error("RuntimeError: Out of bounds memory access");
  const timedOut = () => new Error("OCRの処理が時間内に終わりませんでした");
  it.each([
    ["a page that took too long", timedOut, timedOut, "OCRの処理が時間内に終わりませんでした", 1],
    ["a second fault on the same page", fault, fault, "RuntimeError", 2],
  ])("gives up on %s", async (_, firstFailure, secondFailure, message, starts) => {
    const failing = (failure: () => Error) =>
      engine(async () => {
        throw failure();
      });
    start.mockResolvedValueOnce(failing(firstFailure)).mockResolvedValueOnce(failing(secondFailure));
    await expect(ocrPdf(new Blob(["%PDF"]), () => {})).rejects.toThrow(message);
    expect(start).toHaveBeenCalledTimes(starts);
  });
});

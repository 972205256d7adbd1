import "fake-indexeddb/auto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { reconcileReferences } from "../lookup/reconcile";
import { storePdf } from "../store/fileStore";
import { createReference } from "../store/reference";
import type { Reference } from "../store/types";
import { fakeAppContext } from "./fakeAppContext";
import { ocrPdf } from "./ocrPdf";
import { runOcr, runOcrOnFile } from "./runOcr";

vi.mock("./ocrPdf", () => ({ ocrPdf: vi.fn() }));
vi.mock("../lookup/reconcile", () => ({ reconcileReferences: vi.fn(async () => {}) }));
const reconcile = vi.mocked(reconcileReferences);
const ocr = vi.mocked(ocrPdf);

const ocrTitle = (title: string) => ({
  text: title,
  pages: 1,
  needsOcr: false,
  candidates: { title: [{ value: title, source: "ocr" as const, confidence: "low" as const }] },
});
const scan = new File(["%PDF scan"], "scan.pdf", { type: "application/pdf" });

beforeEach(() => {
  reconcile.mockClear();
  ocr.mockReset();
});

describe("runOcrOnFile", () => {
  it("clears the prompt, reports progress and merges into the library", async () => {
    const entry: Reference = { ...createReference(), title: "A" };
    ocr.mockImplementation(async (_file, onProgress) => {
      onProgress("loading language traineddata", 0);
      onProgress("recognizing text", 1);
      return ocrTitle("B");
    });
    const { ctx, state } = fakeAppContext([entry]);
    state.prompt = { file: scan, ref: entry };
    const updated = await runOcrOnFile(ctx, scan, entry);
    expect(updated?.title).toBe("B");
    expect(state.references[0]).toEqual(updated);
    expect(updated?.updatedAt).not.toBe(entry.updatedAt);
    expect(state.prompt).toBeUndefined();
    expect(state.busy).toEqual(["OCRを準備しています", "OCR: loading language traineddata 0%", "OCR: recognizing text 100%", ""]);
    expect(state.toasts).toEqual(["OCR候補を追加しました"]);
  });

  it("keeps what a reconciliation wrote into the entry while OCR was running", async () => {
    const entry: Reference = { ...createReference(), title: "層の題" };
    const { ctx, state } = fakeAppContext([entry]);
    ocr.mockImplementation(async () => {
      ctx.setRefs((latest) =>
        latest.map((r) => (r.id === entry.id ? { ...r, title: "照合の題", journal: "照合の誌", reconciliationStatus: "matched" } : r)),
      );
      return { ...ocrTitle("OCRの題"), candidates: { ...ocrTitle("OCRの題").candidates, year: [{ value: "2020", source: "ocr", confidence: "low" }] } };
    });
    await runOcrOnFile(ctx, scan, entry);
    expect(state.references[0]).toMatchObject({ title: "照合の題", journal: "照合の誌", reconciliationStatus: "matched", year: "2020" });
    expect(state.references[0].candidates.title?.[0].value).toBe("OCRの題");
  });

  const pdfLibraryError = (name: string, message: string) => Object.assign(new Error(message), { name });

  it.each([
    [new Error("OCRエンジンを読み込めませんでした"), "OCRエンジンを読み込めませんでした", false],
    [new Error(""), "OCRに失敗しました", false],
    ["", "OCRに失敗しました", false],
    [pdfLibraryError("InvalidPDFException", "Invalid PDF structure."), "scan.pdfを読み込めませんでした（PDFの構造が壊れています）", true],
    [pdfLibraryError("PasswordException", "No password given"), "scan.pdfを読み込めませんでした（パスワードで保護されています）", true],
  ])("a failure (%s) leaves the library unchanged", async (failure, toast, logged) => {
    const entry = createReference();
    ocr.mockRejectedValue(failure);
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const { ctx, state } = fakeAppContext([entry]);
    expect(await runOcrOnFile(ctx, scan, entry)).toBeUndefined();
    expect(state.references).toEqual([entry]);
    expect(state.toasts).toEqual([toast]);
    expect(state.busy.at(-1)).toBe("");
    // The PDF library's own English text is kept in the console only.
    if (logged) expect(consoleError).toHaveBeenCalledWith("scan.pdf:", failure);
    consoleError.mockRestore();
  });

  it("changes nothing when the entry was deleted meanwhile", async () => {
    const entry = createReference();
    const other = createReference();
    ocr.mockResolvedValue(ocrTitle("B"));
    const { ctx, state } = fakeAppContext([other]);
    await runOcrOnFile(ctx, scan, entry);
    expect(state.references).toEqual([other]);
  });
});

describe("runOcr", () => {
  it("recognises the stored PDF under document.pdf when the entry has no name, then reconciles it", async () => {
    const entry: Reference = { ...createReference(), pdfName: "" };
    await storePdf(entry.id, new Blob(["%PDF stored"]));
    ocr.mockResolvedValue(ocrTitle("B"));
    const { ctx, state } = fakeAppContext([entry]);
    await runOcr(ctx, entry.id);
    const file = ocr.mock.calls[0][0] as File;
    expect([file.name, file.type, await file.text()]).toEqual(["document.pdf", "application/pdf", "%PDF stored"]);
    expect(reconcile).toHaveBeenCalledWith(ctx, [state.references[0]], "OCR後の自動照合");
  });

  it("asks for the PDF again when none is stored, and ignores an unknown id", async () => {
    const entry = createReference();
    const { ctx, state } = fakeAppContext([entry]);
    await runOcr(ctx, entry.id);
    await runOcr(ctx, "missing");
    expect(state.toasts).toEqual(["OCRするPDF本体がありません。同じPDFをもう一度読み込んでください"]);
    expect(ocr).not.toHaveBeenCalled();
    expect(reconcile).not.toHaveBeenCalled();
  });

  it("does not reconcile after a failed run", async () => {
    const entry: Reference = { ...createReference(), pdfName: "a.pdf" };
    await storePdf(entry.id, new Blob(["%PDF"]));
    ocr.mockRejectedValue(new Error("壊れています"));
    const { ctx } = fakeAppContext([entry]);
    await runOcr(ctx, entry.id);
    expect(reconcile).not.toHaveBeenCalled();
  });
});

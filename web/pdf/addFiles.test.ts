import "fake-indexeddb/auto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { reconcileReferences } from "../lookup/reconcile";
import { loadPdf } from "../store/fileStore";
import { createReference } from "../store/reference";
import type { CandidateMap, Reference } from "../store/types";
import { addFiles } from "./addFiles";
import { extractPdfTextInWorker } from "./pdfTextReader";
import { fakeAppContext } from "./fakeAppContext";
import { hashFile } from "../store/hashFile";
import { ocrPdf } from "./ocrPdf";
import type { PdfTextResult } from "./textLayer";

vi.mock("./pdfTextReader", () => ({ extractPdfTextInWorker: vi.fn() }));
vi.mock("./ocrPdf", () => ({ ocrPdf: vi.fn() }));
vi.mock("../lookup/reconcile", () => ({ reconcileReferences: vi.fn(async () => {}) }));
const reconcile = vi.mocked(reconcileReferences);

const extract = vi.mocked(extractPdfTextInWorker);
const ocr = vi.mocked(ocrPdf);

const pdf = (name: string, content: string, type = "") => new File([`%PDF-1.7 ${content}`], name, { type });
const analysis = (candidates: CandidateMap, needsOcr = false): PdfTextResult => ({ text: "", pages: 1, candidates, needsOcr });
const titled = (title: string): CandidateMap => ({ title: [{ value: title, source: "pdf", confidence: "medium" }] });

function setup(references: Reference[] = [], ocrMode: "ask" | "auto" | "off" = "ask") {
  return fakeAppContext(references, { ocrMode });
}

beforeEach(() => {
  reconcile.mockClear();
  extract.mockReset();
  ocr.mockReset();
});

describe("addFiles", () => {
  it("takes PDFs by type or by a .pdf name in any case, and does nothing without one", async () => {
    extract.mockResolvedValue(analysis(titled("題名")));
    const { ctx, state } = setup();
    await addFiles(ctx, [new File(["x"], "notes.pdf.txt")]);
    expect(state.busy).toEqual([]);
    expect(reconcile).not.toHaveBeenCalled();

    await addFiles(ctx, [pdf("PAPER.PDF", "a"), pdf("notes.pdf.txt", "b", "application/pdf"), new File(["c"], "c.txt")]);
    expect(extract.mock.calls.map(([file]) => (file as File).name)).toEqual(["PAPER.PDF", "notes.pdf.txt"]);
    expect(state.references.map((r) => r.pdfName)).toEqual(["notes.pdf.txt", "PAPER.PDF"]);
  });

  it("imports the same content once per drop, stores it, and reconciles every imported entry", async () => {
    extract.mockResolvedValueOnce(analysis(titled("一"))).mockResolvedValueOnce(analysis(titled("二")));
    const older = createReference();
    const { ctx, state } = setup([older]);
    await addFiles(ctx, [pdf("a.pdf", "same"), pdf("copy.pdf", "same"), pdf("b.pdf", "other")]);

    expect(state.references.map((r) => r.title)).toEqual(["二", "一", ""]);
    expect(state.busy).toEqual(["登録可能なPDFを確認しています", "a.pdf を解析しています", "", "b.pdf を解析しています", ""]);
    const [second, first] = state.references;
    expect(state.selectedId).toBe(second.id);
    expect(state.hitsCleared).toBe(2);
    expect(await loadPdf(first.id)).toBeDefined();
    expect(first.fileHash).toBe(await hashFile(pdf("x", "same")));
    expect(reconcile).toHaveBeenCalledWith(ctx, [first, second], "読込後の自動照合");
  });

  it("re-reads a PDF already in the library in place and says so", async () => {
    const hash = await hashFile(pdf("x", "known"));
    const known: Reference = { ...createReference(), title: "旧題", tags: ["甲"], memo: "メモ", status: "confirmed", fileHash: hash };
    const other = createReference();
    extract.mockResolvedValue(analysis(titled("新題")));
    const { ctx, state } = setup([other, known]);
    await addFiles(ctx, [pdf("renamed.pdf", "known")]);

    expect(state.references.map((r) => r.id)).toEqual([other.id, known.id]);
    expect(state.references[1]).toMatchObject({ title: "新題", tags: ["甲"], memo: "メモ", status: "confirmed", pdfName: "renamed.pdf", updatedAt: known.updatedAt });
    expect(state.toasts).toEqual(["登録済みPDFの書誌情報を再解析しました"]);
    expect(reconcile.mock.calls[0][1]).toEqual([state.references[1]]);
  });

  it("asks about the last PDF that needs OCR; the garbled one still becomes an entry and is reconciled", async () => {
    extract.mockResolvedValue(analysis({}, true));
    const { ctx, state } = setup([], "ask");
    await addFiles(ctx, [pdf("scan1.pdf", "1"), pdf("scan2.pdf", "2")]);
    expect(state.prompt?.file.name).toBe("scan2.pdf");
    expect(state.prompt?.ref).toEqual(state.references[0]);
    expect(state.references[0]).toMatchObject({ title: "", candidates: {} });
    expect(ocr).not.toHaveBeenCalled();
    expect(reconcile.mock.calls[0][1]).toHaveLength(2);
  });

  it("runs OCR at once in auto mode and hands the OCR'd entry on", async () => {
    extract.mockResolvedValue(analysis(titled("層の題"), true));
    ocr.mockImplementation(async (_file, onProgress) => {
      onProgress("recognizing text", 0.456);
      return analysis({ title: [{ value: "OCRの題", source: "ocr", confidence: "low" }] });
    });
    const { ctx, state } = setup([], "auto");
    await addFiles(ctx, [pdf("scan.pdf", "s")]);
    expect(state.references[0].title).toBe("OCRの題");
    expect(state.busy).toContain("OCR: recognizing text 46%");
    expect(state.prompt).toBeUndefined();
    expect(reconcile.mock.calls[0][1][0]?.title).toBe("OCRの題");
  });

  it("neither asks nor recognises in off mode", async () => {
    extract.mockResolvedValue(analysis({}, true));
    const { ctx, state } = setup([], "off");
    await addFiles(ctx, [pdf("scan.pdf", "s")]);
    expect(state.prompt).toBeUndefined();
    expect(ocr).not.toHaveBeenCalled();
    expect(state.references).toHaveLength(1);
  });

  it("names each failing file with the reason in Japanese, keeps the library's text for the console, and goes on", async () => {
    const failure = (name: string, message: string) => Object.assign(new Error(message), { name });
    const structure = failure("InvalidPDFException", "Invalid PDF structure.");
    extract
      .mockRejectedValueOnce(structure)
      .mockRejectedValueOnce(failure("UnknownErrorException", "Pages tree contains circular reference."))
      .mockRejectedValueOnce(failure("PasswordException", "No password given"))
      .mockRejectedValueOnce(failure("PdfTextTooLargeError", "PDFのテキストが大きすぎるため読み込めません（2,000万文字まで）"))
      .mockRejectedValueOnce(new Error(""))
      .mockResolvedValueOnce(analysis(titled("六")));
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const { ctx, state } = setup();
    await addFiles(ctx, ["broken", "cyclic", "locked", "huge", "odd", "good"].map((name, i) => pdf(`${name}.pdf`, String(i))));
    expect(state.toasts).toEqual([
      "broken.pdfを読み込めませんでした（PDFの構造が壊れています）",
      "cyclic.pdfを読み込めませんでした（PDFの構造が壊れています）",
      "locked.pdfを読み込めませんでした（パスワードで保護されています）",
      "huge.pdfを読み込めませんでした（テキストが2,000万文字を超えています）",
      "odd.pdfを読み込めませんでした",
    ]);
    expect(consoleError).toHaveBeenCalledWith("broken.pdf:", structure);
    consoleError.mockRestore();
    expect(state.references.map((r) => r.title)).toEqual(["六"]);
    expect(state.busy.at(-1)).toBe("");
  });

  it("imports nothing when a file cannot be read", async () => {
    const unreadable = pdf("gone.pdf", "x");
    vi.spyOn(unreadable, "arrayBuffer").mockRejectedValue(new DOMException("NotReadableError"));
    const { ctx, state } = setup();
    await addFiles(ctx, [pdf("fine.pdf", "y"), unreadable]);
    expect(state.toasts).toEqual(["PDFを読み込めません"]);
    expect(state.busy).toEqual(["登録可能なPDFを確認しています", ""]);
    expect(extract).not.toHaveBeenCalled();
    expect(reconcile).not.toHaveBeenCalled();
  });
});

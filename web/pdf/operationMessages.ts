import { PDF_READER_STOPPED } from "./pdfTextJob";

export const BUSY_CHECKING = "登録可能なPDFを確認しています";
export const BUSY_ANALYSING_SUFFIX = "を解析しています";
export const BUSY_OCR_PREPARING = "OCRを準備しています";
export const PDF_UNREADABLE = "PDFを読み込めません";
export const PDF_REANALYSED = "登録済みPDFの書誌情報を再解析しました";
export const OCR_ADDED = "OCR候補を追加しました";
export const OCR_FAILED = "OCRに失敗しました";
export const OCR_NO_STORED_PDF = "OCRするPDF本体がありません。同じPDFをもう一度読み込んでください";
export const OCR_STORED_PDF_UNREADABLE = "保存されたPDFを読み込めません";
export const RECONCILE_AFTER_IMPORT = "読込後の自動照合";
export const RECONCILE_AFTER_OCR = "OCR後の自動照合";

// Why a file could not be imported, by the name of the error met: the PDF library's exceptions,
// then the reader's own. The library's English text goes to the console only.
const UNREADABLE_REASONS: Record<string, string> = {
  InvalidPDFException: "PDFの構造が壊れています",
  UnknownErrorException: "PDFの構造が壊れています",
  PasswordException: "パスワードで保護されています",
  PdfTextTooLargeError: "テキストが2,000万文字を超えています",
  [PDF_READER_STOPPED]: "PDFの解析を終えられませんでした",
};

/** The toast for a file whose import failed: the file's name, and why where that is known. */
export function pdfImportFailedText(fileName: string, error: unknown): string {
  const reason = unreadableReason(error);
  return `${fileName}を読み込めませんでした${reason ? `（${reason}）` : ""}`;
}

/** Why the PDF library or reader could not read a file, where the failure says so. */
export function unreadableReason(error: unknown): string | undefined {
  return error instanceof Error && Object.hasOwn(UNREADABLE_REASONS, error.name) ? UNREADABLE_REASONS[error.name] : undefined;
}

export function ocrProgressText(status: string, progress: number): string {
  return `OCR: ${status} ${Math.round(progress * 100)}%`;
}

/** The failure's own message, or the operation's fallback when it carries none. */
export function messageOf(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message.trim() === "" ? fallback : message;
}

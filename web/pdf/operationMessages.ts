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

export function ocrProgressText(status: string, progress: number): string {
  return `OCR: ${status} ${Math.round(progress * 100)}%`;
}

/** The failure's own message, or the operation's fallback when it carries none. */
export function messageOf(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message.trim() === "" ? fallback : message;
}

import { Sparkles } from "lucide-react";

interface OcrPromptModalProps {
  decline: () => void;
  accept: () => void;
}

export function OcrPromptModal({ decline, accept }: OcrPromptModalProps) {
  return (
    <div className="modal" role="dialog" aria-modal="true" aria-labelledby="ocr-prompt-heading">
      <div>
        <div className="ocrIcon">
          <Sparkles />
        </div>
        <h2 id="ocr-prompt-heading">文字情報を正しく取得できないPDFです</h2>
        <p>
          スキャンまたは文字コードが壊れたPDFの可能性があります。先頭3ページと最終2ページを日本語・英語でOCRしますか？処理はこのPC内で行われます。
        </p>
        <div className="actions">
          <button type="button" onClick={decline}>
            今回はしない
          </button>
          <button type="button" className="primary" onClick={accept}>
            OCRを実行
          </button>
        </div>
      </div>
    </div>
  );
}

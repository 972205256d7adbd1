import { TriangleAlert } from "lucide-react";

interface UnsavedCloseModalProps {
  reason: string | undefined;
  stay: () => void;
  close: () => void;
}

export function UnsavedCloseModal({ reason, stay, close }: UnsavedCloseModalProps) {
  return (
    <div className="modal unsavedCloseModal" role="alertdialog" aria-modal="true" aria-labelledby="unsaved-close-heading">
      <div>
        <div className="resetIcon">
          <TriangleAlert />
        </div>
        <h2 id="unsaved-close-heading">保存されていない変更があります</h2>
        <p>{`${reason ?? "最新の変更を保存できていません"}。いま閉じると、その変更は失われます。`}</p>
        <div className="actions">
          <button type="button" className="primary" onClick={stay} autoFocus>
            閉じずに戻る
          </button>
          <button type="button" className="danger solidDanger" onClick={close}>
            保存せずに閉じる
          </button>
        </div>
      </div>
    </div>
  );
}

import { Trash2 } from "lucide-react";

interface ResetConfirmModalProps {
  cancel: () => void;
  confirm: () => void;
}

export function ResetConfirmModal({ cancel, confirm }: ResetConfirmModalProps) {
  return (
    <div className="modal resetConfirmModal" role="dialog" aria-modal="true" aria-labelledby="reset-heading">
      <div>
        <div className="resetIcon">
          <Trash2 />
        </div>
        <h2 id="reset-heading">すべてのデータを初期化しますか？</h2>
        <p>登録した文献、保存PDF、タグ、メモ、カスタムテンプレート、設定を削除します。この操作は取り消せません。</p>
        <div className="actions">
          <button type="button" onClick={cancel}>
            キャンセル
          </button>
          <button type="button" className="danger solidDanger" onClick={confirm}>
            初期化する
          </button>
        </div>
      </div>
    </div>
  );
}

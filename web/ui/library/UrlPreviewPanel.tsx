import type { Reference, UrlImportResult } from "../../store/types";
import { CloseMark } from "../shared/CloseMark";
import { authorText } from "../shared/referenceText";
import { LinkTargetPicker } from "./LinkTargetPicker";
import type { UrlImportState } from "./useUrlImport";

interface UrlPreviewPanelProps {
  state: UrlImportState;
  result: UrlImportResult;
  refs: Reference[];
}

function previewRows(result: UrlImportResult): Array<[string, string]> {
  return [
    ["資料種別", result.documentType ?? ""],
    ["著者", authorText(result.authors ?? [])],
    ["発行年", result.year ?? ""],
    ["掲載誌", result.journal ?? ""],
    ["巻・号・頁", [result.volume, result.issue, result.pages].filter((part) => part).join(" / ")],
    ["DOI", result.doi ?? ""],
  ];
}

export function UrlPreviewPanel({ state, result, refs }: UrlPreviewPanelProps) {
  const hasTitle = Boolean(result.title);
  // An entry deleted while it was chosen is no target any more.
  const targetId = refs.some((reference) => reference.id === state.linkTargetId) ? state.linkTargetId : "";
  return (
    <section className="urlPreviewPanel">
      <div className="urlPreviewHead">
        <small>取得結果</small>
        <b>{result.title || "タイトルを取得できませんでした"}</b>
        <button
          type="button"
          className="urlPreviewClose"
          title="取得結果を閉じる"
          aria-label="取得結果を閉じる"
          onClick={state.closePreview}
        >
          <CloseMark />
        </button>
      </div>
      <dl>
        {previewRows(result).map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value || "—"}</dd>
          </div>
        ))}
      </dl>
      <div className="urlPreviewActions">
        <LinkTargetPicker state={state} refs={refs} />
        <button type="button" className="primary" disabled={!hasTitle} onClick={() => void state.confirm(targetId)}>
          {targetId ? "選択した既存文献へ紐づける" : "新規文献として追加"}
        </button>
        {!hasTitle && <p>URLは確認できましたが、書誌情報は取得できていません。確定は行いません。</p>}
      </div>
    </section>
  );
}

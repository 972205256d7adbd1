import { ExternalLink } from "lucide-react";
import { CloseMark } from "../shared/CloseMark";
import type { Reference } from "../../store/types";
import { UrlPreviewPanel } from "./UrlPreviewPanel";
import type { UrlImportState } from "./useUrlImport";

// Made once, so an edit of an entry does not render the icon again.
const urlIcon = <ExternalLink />;

interface UrlImportBarProps {
  state: UrlImportState;
  refs: Reference[];
}

export function UrlImportBar({ state, refs }: UrlImportBarProps) {
  return (
    <>
      <section className={state.urlText === "" ? "urlImportBar" : "urlImportBar withClear"}>
        {urlIcon}
        <div className="urlImportText">
          <b>CiNii・Google Scholar・WebページのURLを検索</b>
          <span>まずURLから書誌情報を取得し、結果を確認してから追加方法を選びます</span>
        </div>
        <input
          type="url"
          value={state.urlText}
          placeholder="https://cir.nii.ac.jp/..."
          onChange={(event) => state.typeUrl(event.target.value)}
        />
        {state.urlText !== "" && (
          <button
            type="button"
            className="urlClearButton"
            title="URLを消去"
            aria-label="URL入力欄を消去"
            onClick={state.clearUrl}
          >
            <CloseMark />
          </button>
        )}
        <button
          type="button"
          className="primary urlSearchButton"
          disabled={state.urlText.trim() === ""}
          onClick={() => void state.search()}
        >
          URLを検索
        </button>
        {state.urlError && (
          <p className="urlImportError" role="alert">
            {state.urlError}
          </p>
        )}
      </section>
      {state.urlPreview && <UrlPreviewPanel state={state} result={state.urlPreview} refs={refs} />}
    </>
  );
}

import { memo } from "react";
import { renderCitation } from "../../citation/render";
import type { CitationTemplate, Reference } from "../../store/types";
import { authorText, referenceLabel } from "../shared/referenceText";
import { RowIcon } from "./RowIcon";
import { badgeClassName, badgeText, metadataLine } from "./rowText";
import { TagEditor } from "./TagEditor";

export interface RowActions {
  open: (id: string) => void;
  openPdf: (id: string) => void;
  openWebPage: (url: string) => void;
  runOcr: (id: string) => void;
  removeReference: (id: string) => void;
  patchReference: (id: string, patch: Partial<Reference>) => void;
  copy: (text: string, message?: string) => void;
  editTemplates: (kind: CitationTemplate["kind"]) => void;
}

interface LibraryRowProps {
  reference: Reference;
  inTextTemplates: CitationTemplate[];
  actions: RowActions;
}

function InTextCitations({ reference, templates, actions }: { reference: Reference; templates: CitationTemplate[]; actions: RowActions }) {
  return (
    <div className="citationCell">
      <div className="citationCellHead">
        文中引用コピー
        <button
          type="button"
          className="citationSettings"
          title="文中引用の形式を編集"
          aria-label="文中引用の形式を編集"
          onClick={() => actions.editTemplates("citation")}
        >
          <RowIcon name="settings" />
        </button>
      </div>
      {templates.length === 0 ? (
        <p className="noInlineDefault">既定の文中引用はありません</p>
      ) : (
        templates.map((template) => {
          const text = renderCitation(
            template.body,
            reference,
            template.kind === "citationPage" ? { citationPage: "1-2" } : undefined,
          );
          return (
            <div className="citationCopyRow" key={template.id}>
              <small>{template.name}</small>
              <button type="button" title={text} onClick={() => actions.copy(text, "文中引用をコピーしました")}>
                <RowIcon name="clipboard" />
                <b>{text || "引用情報未設定"}</b>
              </button>
            </div>
          );
        })
      )}
    </div>
  );
}

function LibraryRowView({ reference, inTextTemplates, actions }: LibraryRowProps) {
  const { id } = reference;
  const metadata = metadataLine(reference);
  return (
    <article className={reference.reconciliationStatus === "not-found" ? "libraryItemV2 notFoundRow" : "libraryItemV2"}>
      <div className="editCell">
        <label className="citeCheckV2">
          <input
            type="checkbox"
            checked={reference.citeSelected}
            onChange={(event) => actions.patchReference(id, { citeSelected: event.target.checked })}
          />
          {reference.citeSelected ? "選択中" : "リスト選択"}
        </label>
        <button type="button" className="editCompact" onClick={() => actions.open(id)}>
          <RowIcon name="fileText" /> 編集
        </button>
      </div>
      <div className="infoCell">
        <button type="button" className="paperTitle" onClick={() => actions.open(id)}>
          {referenceLabel(reference)}
        </button>
        <div className="compactMetadata">
          <span className="authorLine">{authorText(reference.authors) || "著者未設定"}</span>
          <span className="metaLine" title={metadata || "書誌情報未設定"}>
            {metadata || "書誌情報未設定"}
          </span>
          <em className={badgeClassName(reference)}>{badgeText(reference)}</em>
          <span className="compactDocActions">
            {reference.pdfName && (
              <>
                <button type="button" onClick={() => actions.openPdf(id)}>
                  <RowIcon name="externalLink" /> PDF
                </button>
                <button type="button" onClick={() => actions.runOcr(id)}>
                  <RowIcon name="sparkles" /> OCR
                </button>
              </>
            )}
            {reference.url && (
              <button type="button" onClick={() => actions.openWebPage(reference.url)}>
                <RowIcon name="externalLink" /> Web
              </button>
            )}
          </span>
        </div>
      </div>
      <div className="tagInputV2">
        <span className="rowTagLabel">
          <RowIcon name="tags" /> タグ
        </span>
        <TagEditor
          owner={id}
          tags={reference.tags}
          placeholder="タグ → Enter"
          onCommit={(tags) => actions.patchReference(id, { tags })}
        />
      </div>
      <InTextCitations reference={reference} templates={inTextTemplates} actions={actions} />
      <div className="memoCell">
        <textarea
          rows={2}
          value={reference.memo}
          placeholder="メモ（改行できます）"
          aria-label={`${reference.title || "文献"}のメモ`}
          onChange={(event) => actions.patchReference(id, { memo: event.target.value })}
        />
      </div>
      <button
        type="button"
        className="deleteCell"
        title="文献を削除"
        aria-label="文献を削除"
        onClick={() => actions.removeReference(id)}
      >
        <RowIcon name="trash" />
      </button>
    </article>
  );
}

/** Re-renders only when its own entry, the in-text templates or the actions change. */
export const LibraryRow = memo(LibraryRowView);

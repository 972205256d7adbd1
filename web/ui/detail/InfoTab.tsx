import { Clipboard, Search } from "lucide-react";
import type { ReactNode } from "react";
import { renderCitation } from "../../citation/render";
import { defaultTemplateOfKind } from "../../citation/templates";
import { bibliographicFields, documentTypes, referenceLanguages as languages } from "../../store/reference";
import type { CitationTemplate, Reference, TemplateKind } from "../../store/types";
import { AuthorInput } from "./AuthorInput";
import { firstCandidate, hasOcrCandidate } from "./candidates";


const quickCopies: ReadonlyArray<readonly [string, TemplateKind, string]> = [
  ["参考文献表記", "bibliography", "参考文献表記をコピーしました"],
  ["文中引用", "citation", "文中引用をコピーしました"],
  ["頁付き文中引用", "citationPage", "頁付き文中引用をコピーしました"],
];

interface InfoTabProps {
  refItem: Reference;
  update: (patch: Partial<Reference>) => void;
  copy: (text: string, message?: string) => void;
  templates: CitationTemplate[];
  showResults: () => void;
}

function renderWith(templates: CitationTemplate[], kind: TemplateKind, reference: Reference): string {
  return renderCitation(defaultTemplateOfKind(templates, kind)?.body ?? "", reference);
}

function Field(props: {
  label: string;
  reference: Reference;
  field: string;
  wide?: boolean;
  evidence?: boolean;
  children: ReactNode;
}) {
  const evidence = props.evidence === false ? undefined : firstCandidate(props.reference, props.field)?.evidence;
  return (
    <label className={props.wide ? "wide" : undefined}>
      <span>
        {props.label}
        {hasOcrCandidate(props.reference, props.field) && <span className="ocrTag">OCR</span>}
      </span>
      {props.children}
      {evidence && <small>根拠: {evidence}</small>}
    </label>
  );
}

export function InfoTab({ refItem, update, copy, templates, showResults }: InfoTabProps) {
  const [titleField, ...otherFields] = bibliographicFields;
  return (
    <div className="detailGrid">
      <section className="card">
        <div className="cardTitle">
          <div>
            <h2>書誌情報</h2>
            <p>すべての項目を直接編集できます</p>
          </div>
          <button type="button" onClick={showResults}>
            <Search />
            検索結果を確認
          </button>
        </div>
        <div className="formgrid">
          <Field label={titleField[1]} reference={refItem} field="title" wide evidence={false}>
            <input value={refItem.title ?? ""} onChange={(event) => update({ title: event.target.value })} />
          </Field>
          <Field label="著者名" reference={refItem} field="authors" wide>
            <AuthorInput authors={refItem.authors} setAuthors={(authors) => update({ authors })} />
          </Field>
          <label>
            <span>資料種別</span>
            <select
              value={refItem.documentType ?? ""}
              onChange={(event) => update({ documentType: event.target.value as Reference["documentType"] })}
            >
              {documentTypes.map((value) => (
                <option key={value}>{value}</option>
              ))}
            </select>
          </label>
          <label>
            <span>言語</span>
            <select value={refItem.language ?? ""} onChange={(event) => update({ language: event.target.value })}>
              {languages.map((value) => (
                <option key={value}>{value}</option>
              ))}
            </select>
          </label>
          {otherFields.map(([field, label]) => (
            <Field key={field} label={label} reference={refItem} field={field}>
              <input value={refItem[field] ?? ""} onChange={(event) => update({ [field]: event.target.value })} />
            </Field>
          ))}
        </div>
        <label className="memoField">
          <span>
            メモ <small>自動保存</small>
          </span>
          <textarea rows={5} value={refItem.memo ?? ""} onChange={(event) => update({ memo: event.target.value })} />
        </label>
      </section>
      <aside className="sidecard">
        <h3>クイックコピー</h3>
        {quickCopies.map(([label, kind, message]) => (
          <button key={kind} type="button" onClick={() => copy(renderWith(templates, kind, refItem), message)}>
            <Clipboard />
            {label}
          </button>
        ))}
        <div className="preview">{renderWith(templates, "bibliography", refItem)}</div>
      </aside>
    </div>
  );
}

import { Clipboard } from "lucide-react";
import { useRef, useState, type RefObject } from "react";
import { renderCitation } from "../../citation/render";
import { defaultTemplateOfKind } from "../../citation/templates";
import { createReference } from "../../store/reference";
import type { CitationTemplate, Reference, TemplateKind } from "../../store/types";
import {
  defaultButton,
  deleteTooltip,
  insertablePlaceholders,
  isLastOfKind,
  kindLabels,
  newTemplates,
  shownTemplates,
  type TemplateMode,
} from "./templateRules";
import "./templates.css";

export interface TemplateEditorProps {
  templates: CitationTemplate[];
  setTemplates: (templates: CitationTemplate[]) => void;
  refs: Reference[];
  copy: (text: string, message?: string) => void;
  mode: TemplateMode;
}

interface Selection {
  start: number;
  end: number;
}

function endOf(template: CitationTemplate | undefined): Selection {
  const end = template?.body.length ?? 0;
  return { start: end, end };
}

const addButtons: Record<TemplateMode, Array<{ kind: TemplateKind; label: string; primary: boolean }>> = {
  bibliography: [{ kind: "bibliography", label: "＋ 書式を追加", primary: true }],
  citation: [
    { kind: "citation", label: "＋ 頁なしを追加", primary: false },
    { kind: "citationPage", label: "＋ 頁付きを追加", primary: true },
  ],
};

export function TemplateEditor({ templates, setTemplates, refs, copy, mode }: TemplateEditorProps) {
  const [chosenId, setChosenId] = useState(() => defaultTemplateOfKind(templates, "bibliography")?.id ?? "");
  const [selection, setSelection] = useState<Selection>(() =>
    endOf(templates.find((template) => template.id === chosenId)),
  );
  const bodyField = useRef<HTMLTextAreaElement>(null);

  const shown = shownTemplates(templates, mode);
  const choose = (template: CitationTemplate | undefined) => {
    setChosenId(template?.id ?? "");
    setSelection(endOf(template));
  };
  // A switch of mode or a deletion can leave the choice outside what is shown; the first shown
  // template takes its place before anything is drawn.
  if (!shown.some((template) => template.id === chosenId) && (shown[0]?.id ?? "") !== chosenId) {
    choose(shown[0]);
  }
  const chosen = templates.find((template) => template.id === chosenId);

  const change = (fields: Partial<CitationTemplate>) =>
    setTemplates(templates.map((template) => (template.id === chosenId ? { ...template, ...fields } : template)));

  const add = (kind: TemplateKind) => {
    const template: CitationTemplate = { id: crypto.randomUUID(), ...newTemplates[kind] };
    setTemplates([...templates, template]);
    choose(template);
  };

  const insert = (placeholder: string) => {
    if (!chosen) return;
    const token = `[${placeholder}]`;
    const body = chosen.body.slice(0, selection.start) + token + chosen.body.slice(selection.end);
    const caret = selection.start + token.length;
    change({ body });
    setSelection({ start: caret, end: caret });
    requestAnimationFrame(() => {
      bodyField.current?.focus();
      bodyField.current?.setSelectionRange(caret, caret);
    });
  };

  const rememberSelection = (field: HTMLTextAreaElement) =>
    setSelection({ start: field.selectionStart, end: field.selectionEnd });

  return (
    <>
      <div className="templateSectionTitle">
        <div>
          <b>{mode === "bibliography" ? "文献リストの書式を編集" : "文中引用の書式を編集"}</b>
          <span>項目ボタンはカーソル位置に挿入されます</span>
        </div>
        <div className="actions">
          {addButtons[mode].map(({ kind, label, primary }) => (
            <button key={kind} type="button" className={primary ? "primary" : undefined} onClick={() => add(kind)}>
              {label}
            </button>
          ))}
        </div>
      </div>
      <div className="templateGrid">
        <section className="templateList">
          {shown.map((template) => (
            <button
              key={template.id}
              type="button"
              className={template.id === chosenId ? "active" : undefined}
              onClick={() => choose(template)}
            >
              <b>{template.name}</b>
              <small>{kindLabels[template.kind]}</small>
              {template.isDefault && <em className="templateDefaultBadge">既定</em>}
            </button>
          ))}
        </section>
        {chosen && (
          <TemplateCard
            templates={templates}
            chosen={chosen}
            sample={refs[0]}
            copy={copy}
            bodyField={bodyField}
            onChange={change}
            onRememberSelection={rememberSelection}
            onInsert={insert}
            onDelete={() => setTemplates(templates.filter((template) => template.id !== chosen.id))}
            onDuplicate={() =>
              setTemplates([
                ...templates,
                { ...chosen, id: crypto.randomUUID(), name: `${chosen.name} のコピー`, isDefault: false },
              ])
            }
            onSetTemplates={setTemplates}
          />
        )}
      </div>
    </>
  );
}

interface TemplateCardProps {
  templates: CitationTemplate[];
  chosen: CitationTemplate;
  sample: Reference | undefined;
  copy: (text: string, message?: string) => void;
  bodyField: RefObject<HTMLTextAreaElement | null>;
  onChange: (fields: Partial<CitationTemplate>) => void;
  onRememberSelection: (field: HTMLTextAreaElement) => void;
  onInsert: (placeholder: string) => void;
  onDelete: () => void;
  onDuplicate: () => void;
  onSetTemplates: (templates: CitationTemplate[]) => void;
}

function TemplateCard(props: TemplateCardProps) {
  const { templates, chosen, copy } = props;
  // An empty library previews a fresh entry that is never stored.
  const [emptySample] = useState(createReference);
  const preview = renderCitation(
    chosen.body,
    props.sample ?? emptySample,
    chosen.kind === "citationPage" ? { citationPage: "42" } : undefined,
  );
  const defaults = defaultButton(templates, chosen);
  const apply = defaults.apply;
  return (
    <section className="card editor">
      <label>
        <span>テンプレート名</span>
        <input value={chosen.name} onChange={(event) => props.onChange({ name: event.target.value })} />
      </label>
      <label>
        <span>テンプレート文字列</span>
        <textarea
          ref={props.bodyField}
          rows={5}
          value={chosen.body}
          onChange={(event) => {
            props.onChange({ body: event.target.value });
            props.onRememberSelection(event.target);
          }}
          onSelect={(event) => props.onRememberSelection(event.currentTarget)}
        />
      </label>
      <div className="tokens">
        <p>項目をカーソル位置に挿入</p>
        <div>
          {insertablePlaceholders.map((placeholder) => (
            <button key={placeholder} type="button" onClick={() => props.onInsert(placeholder)}>
              ＋ {placeholder}
            </button>
          ))}
        </div>
      </div>
      <div className="livePreview">
        <span>{chosen.kind === "bibliography" ? "1文献分の書式プレビュー" : "文中引用のプレビュー"}</span>
        <p>{preview}</p>
        <button type="button" aria-label="プレビューをコピー" onClick={() => copy(preview, "コピーしました")}>
          <Clipboard />
        </button>
      </div>
      <div className="actions">
        <button
          type="button"
          className="danger"
          disabled={isLastOfKind(templates, chosen)}
          title={deleteTooltip(templates, chosen)}
          onClick={props.onDelete}
        >
          削除
        </button>
        <button type="button" onClick={props.onDuplicate}>
          複製
        </button>
        <button
          type="button"
          className="primary"
          disabled={!defaults.enabled}
          onClick={apply ? () => props.onSetTemplates(apply(templates)) : undefined}
        >
          {defaults.label}
        </button>
      </div>
    </section>
  );
}

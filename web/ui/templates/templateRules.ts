import type { CitationTemplate, TemplateKind } from "../../store/types";

export type TemplateMode = "bibliography" | "citation";

export const maxInTextDefaults = 2;

export const kindLabels: Record<TemplateKind, string> = {
  bibliography: "文献リスト",
  citationPage: "頁付き文中引用",
  citation: "頁なし文中引用",
};

export function isInText(kind: TemplateKind): boolean {
  return kind !== "bibliography";
}

export function shownTemplates(templates: readonly CitationTemplate[], mode: TemplateMode): CitationTemplate[] {
  return templates.filter((template) => (mode === "bibliography") === !isInText(template.kind));
}

export function inTextDefaultCount(templates: readonly CitationTemplate[]): number {
  return templates.filter((template) => isInText(template.kind) && template.isDefault).length;
}

/** Each kind keeps at least one template, so the last of its own kind cannot go. */
export function isLastOfKind(templates: readonly CitationTemplate[], chosen: CitationTemplate): boolean {
  return templates.filter((template) => template.kind === chosen.kind).length <= 1;
}

export function deleteTooltip(templates: readonly CitationTemplate[], chosen: CitationTemplate): string {
  if (!isLastOfKind(templates, chosen)) return "この書式を削除";
  return chosen.kind === "bibliography" ? "最後の文献リスト書式は削除できません" : `最後の${kindLabels[chosen.kind]}は削除できません`;
}

/** Marks one reference-list template as the one in use and clears the mark on the others. */
export function markBibliographyDefault(templates: readonly CitationTemplate[], id: string): CitationTemplate[] {
  return templates.map((template) => {
    if (template.id === id) return { ...template, isDefault: true };
    if (template.kind === "bibliography" && template.isDefault) return { ...template, isDefault: false };
    return template;
  });
}

interface DefaultButton {
  label: string;
  enabled: boolean;
  /** The list after a click; absent when the button does nothing. */
  apply?: (templates: readonly CitationTemplate[]) => CitationTemplate[];
}

function withMark(id: string, isDefault: boolean) {
  return (templates: readonly CitationTemplate[]) =>
    templates.map((template) => (template.id === id ? { ...template, isDefault } : template));
}

export function defaultButton(templates: readonly CitationTemplate[], chosen: CitationTemplate): DefaultButton {
  if (!isInText(chosen.kind)) {
    const label = chosen.isDefault ? "現在の既定書式" : "この書式を使用";
    return { label, enabled: true, apply: (list) => markBibliographyDefault(list, chosen.id) };
  }
  if (chosen.isDefault) return { label: "規定から外す", enabled: true, apply: withMark(chosen.id, false) };
  if (inTextDefaultCount(templates) < maxInTextDefaults) {
    return { label: "規定に設定する", enabled: true, apply: withMark(chosen.id, true) };
  }
  return { label: "規定は最大2個です", enabled: false };
}

export const newTemplates: Record<TemplateKind, Omit<CitationTemplate, "id">> = {
  bibliography: { name: "新しい文献リスト書式", kind: "bibliography", body: "[著者名]（[発行年]）[論文タイトル]" },
  citation: { name: "新しい頁なし文中引用", kind: "citation", body: "（[著者姓] [発行年]）" },
  citationPage: { name: "新しい頁付き文中引用", kind: "citationPage", body: "（[著者姓] [発行年]：[仮ページ]）" },
};

export const insertablePlaceholders = [
  "著者名",
  "著者姓",
  "発行年",
  "論文タイトル",
  "雑誌名",
  "巻",
  "号",
  "掲載ページ",
  "DOI",
  "出版社",
  "URL",
  "閲覧日",
] as const;

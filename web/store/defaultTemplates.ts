import type { CitationTemplate } from "./types";

const doiResolverUrlPrefix = "https://doi.org/";

export const defaultTemplates: readonly Readonly<CitationTemplate>[] = Object.freeze([
  Object.freeze({
    id: "jp",
    name: "日本語文献・一般",
    kind: "bibliography",
    isDefault: true,
    body: "[著者名]「[論文タイトル]」『[雑誌名]』第[巻]巻第[号]号、[発行年]年、[掲載ページ]頁。",
  }),
  Object.freeze({
    id: "apa",
    name: "APA 第7版",
    kind: "bibliography",
    body: `[著者名] ([発行年]). [論文タイトル]. [雑誌名], [巻]([号]), [掲載ページ]. ${doiResolverUrlPrefix}[DOI]`,
  }),
  Object.freeze({ id: "min", name: "最小形式", kind: "bibliography", body: "[著者名]（[発行年]）[論文タイトル]" }),
  Object.freeze({ id: "cite", name: "文中引用", kind: "citation", isDefault: true, body: "（[著者姓] [発行年]）" }),
  Object.freeze({
    id: "cite-page",
    name: "頁付き文中引用",
    kind: "citationPage",
    isDefault: true,
    body: "（[著者姓] [発行年]：[仮ページ]）",
  }),
] satisfies CitationTemplate[]);

/** Fresh, independent copies of the default templates, as a new or reset library holds them. */
export function copyDefaultTemplates(): CitationTemplate[] {
  return defaultTemplates.map((template) => ({ ...template }));
}


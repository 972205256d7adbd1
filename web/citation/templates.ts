import type { CitationTemplate, TemplateKind } from "../store/types";

export { copyDefaultTemplates, defaultTemplates } from "../store/defaultTemplates";

/** The template in use for a kind: the first marked default, else the first of the kind. */
export function defaultTemplateOfKind(
  templates: readonly CitationTemplate[],
  kind: TemplateKind,
): CitationTemplate | undefined {
  return (
    templates.find((template) => template.kind === kind && template.isDefault) ??
    templates.find((template) => template.kind === kind)
  );
}

import { Clipboard, ExternalLink, FileText, Settings, Sparkles, Tags, Trash2, X, type LucideIcon } from "lucide-react";
import { memo, useLayoutEffect, useRef, useState } from "react";

const rowIcons = {
  clipboard: [Clipboard, 2],
  externalLink: [ExternalLink, 2],
  fileText: [FileText, 2],
  settings: [Settings, 2],
  sparkles: [Sparkles, 2],
  tags: [Tags, 2],
  trash: [Trash2, 2],
  tagRemove: [X, 2.8],
} satisfies Record<string, [LucideIcon, number]>;

export type RowIconName = keyof typeof rowIcons;

let maskRules = "";

function maskRulesOf(drawings: HTMLElement): string {
  return [...drawings.children]
    .map((svg) => {
      const image = `url("data:image/svg+xml,${encodeURIComponent(svg.outerHTML)}")`;
      return `.rowIcon-${svg.getAttribute("data-row-icon")} { --row-icon: ${image}; }`;
    })
    .join("\n");
}

/**
 * Each icon of the library rows, drawn once and handed to the rows as a mask image. Thousands of
 * rows with an inline drawing per icon take seconds to build and lay out; a masked box is cheap.
 * Without props, it renders once per visit of the screen, not on every change of the library.
 */
export const RowIconDefinitions = memo(function RowIconDefinitions() {
  const drawings = useRef<HTMLDivElement>(null);
  const [rules, setRules] = useState(maskRules);
  useLayoutEffect(() => {
    if (maskRules === "") maskRules = maskRulesOf(drawings.current!);
    setRules(maskRules);
  }, []);
  return (
    <>
      <div ref={drawings} hidden>
        {Object.entries(rowIcons).map(([name, [Icon, strokeWidth]]) => (
          <Icon key={name} data-row-icon={name} strokeWidth={strokeWidth} />
        ))}
      </div>
      <style>{rules}</style>
    </>
  );
});

/** A row's icon in the current text colour, drawn from `RowIconDefinitions`. */
export function RowIcon({ name }: { name: RowIconName }) {
  return <span className={`rowIcon rowIcon-${name}`} aria-hidden="true" />;
}

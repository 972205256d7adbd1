import { Clipboard, ExternalLink, FileText, Settings, Sparkles, Tags, Trash2, X, type LucideIcon } from "lucide-react";
import { memo, useLayoutEffect, useRef, type CSSProperties } from "react";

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

// Each drawing becomes a custom property of the root element, set through the style object: the
// content security policy takes styles only from files of our origin, never from a <style> element.
function setMaskImages(drawings: HTMLElement): void {
  for (const svg of drawings.children) {
    const image = `url("data:image/svg+xml,${encodeURIComponent(svg.outerHTML)}")`;
    document.documentElement.style.setProperty(`--row-icon-${svg.getAttribute("data-row-icon")}`, image);
  }
}

/**
 * Each icon of the library rows, drawn once and handed to the rows as a mask image. Thousands of
 * rows with an inline drawing per icon take seconds to build and lay out; a masked box is cheap.
 * Without props, it renders once per visit of the screen, not on every change of the library.
 */
export const RowIconDefinitions = memo(function RowIconDefinitions() {
  const drawings = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => setMaskImages(drawings.current!), []);
  return (
    <div ref={drawings} hidden>
      {Object.entries(rowIcons).map(([name, [Icon, strokeWidth]]) => (
        <Icon key={name} data-row-icon={name} strokeWidth={strokeWidth} />
      ))}
    </div>
  );
});

/** A row's icon in the current text colour, drawn from `RowIconDefinitions`. */
export function RowIcon({ name }: { name: RowIconName }) {
  const mask = { "--row-icon": `var(--row-icon-${name})` } as CSSProperties;
  return <span className={`rowIcon rowIcon-${name}`} style={mask} aria-hidden="true" />;
}

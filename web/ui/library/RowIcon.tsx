import { Clipboard, ExternalLink, FileText, Settings, Sparkles, Tags, Trash2, X, type LucideIcon } from "lucide-react";
import { memo } from "react";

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

/**
 * A row's icon, drawn inline in the current text colour. Only the rows near the view are in the
 * page, so the drawings are few; a masked box instead costs WebKit a masked layer per icon on
 * every painted frame, which made scrolling slow.
 */
function RowIconView({ name }: { name: RowIconName }) {
  const [Icon, strokeWidth] = rowIcons[name];
  return <Icon className={`rowIcon rowIcon-${name}`} strokeWidth={strokeWidth} aria-hidden="true" />;
}

/** Drawn once per row: an edit of the row's entry leaves its icons as they are. */
export const RowIcon = memo(RowIconView);

import type { SizedLine } from "./textLayer";

/** A line of a page as the layout rules read it: text, type size and place in PDF units from the page's top-left corner. */
export interface LaidLine {
  text: string;
  size: number;
  top: number;
  bottom: number;
  left: number;
  right: number;
  /** The line's parts set apart by wide gaps (a form's label and value, columns), left to right. */
  cells: string[];
}

export interface PageLayout {
  width: number;
  height: number;
  /** In reading order, one for each line of the page's text. */
  lines: LaidLine[];
}

/** The layout of a page from its text layer's lines and the page's box (x0, y0, x1, y1 in PDF units). */
export function pageLayoutOf(lines: SizedLine[], [x0, y0, x1, y1]: number[]): PageLayout {
  return {
    width: x1 - x0,
    height: y1 - y0,
    lines: lines.map((line) => ({
      text: line.text,
      size: line.size,
      top: y1 - line.baseline - line.size,
      bottom: y1 - line.baseline,
      left: line.left - x0,
      right: line.right - x0,
      cells: line.cells,
    })),
  };
}

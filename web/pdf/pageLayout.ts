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

/**
 * The layout of a page from its text layer's lines and the page's box (x0, y0, x1, y1 in PDF units).
 * A page of vertical writing is read turned a quarter: its columns run from the right edge as
 * lines run from the top, so that the same rules find its title block.
 */
export function pageLayoutOf(lines: SizedLine[], [x0, y0, x1, y1]: number[]): PageLayout {
  if (lines.some((line) => line.vertical)) {
    return {
      width: y1 - y0,
      height: x1 - x0,
      lines: lines.map((line) => {
        // Horizontal lines above the columns stand at the head, the others at the foot.
        const top = line.vertical ? x1 - line.baseline - line.size : line.baseline > y1 / 2 ? 0 : x1 - x0;
        const [left, right] = line.vertical ? [y1 - line.left, y1 - line.right] : [0, line.right - line.left];
        return { text: line.text, size: line.size, top, bottom: top + line.size, left, right, cells: line.cells };
      }),
    };
  }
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

// Vertical writing (縦書き): characters set one under another in columns that run right to left.
// Such a page's text items are single characters stacked in columns; read line by line across
// the page they would mix every column, so the columns are read as the page's lines instead.

export interface Glyph {
  text: string;
  x: number;
  y: number;
  size: number;
}

/** A column of a vertical page, or a horizontal line on it, in reading order. */
export interface VerticalColumn {
  text: string;
  size: number;
  /** The column's left edge, or for a horizontal line its baseline. */
  x: number;
  /** The top and foot of the column in PDF units (y grows upwards). */
  top: number;
  foot: number;
}

/** Most single characters must stand right over another for the page to read as vertical. */
const STACKED_SHARE = 0.6;
const MIN_GLYPHS = 20;
/** A glyph stands over the next within this share of its size sideways and this many sizes down. */
const SIDEWAYS = 0.3;
const MAX_STEP = 1.6;
/** A gap of this many sizes in a column parts two of its runs (title and name on one column). */
const RUN_GAP = 2.5;
/** A gap of this many sizes parts words within a run (family and given name). */
const WORD_GAP = 0.6;

const single = (glyph: Glyph) => Array.from(glyph.text).length === 1;

function standsOver(upper: Glyph, lower: Glyph): boolean {
  const step = upper.y - lower.y;
  return Math.abs(upper.x - lower.x) <= SIDEWAYS * upper.size && step > 0 && step <= MAX_STEP * upper.size;
}

/**
 * A vertical page's glyphs set in columns and the rest (a horizontal header or foot), when most of
 * the page's single characters stand in columns; nothing for a page set horizontally.
 */
export function splitVertical<T extends Glyph>(glyphs: T[]): { stacked: T[]; rest: T[] } | undefined {
  const singles = glyphs.filter(single);
  if (singles.length < MIN_GLYPHS) return undefined;
  const inColumn = new Set(singles.filter((glyph) => singles.some((other) => other !== glyph && (standsOver(glyph, other) || standsOver(other, glyph)))));
  if (inColumn.size < STACKED_SHARE * singles.length) return undefined;
  return { stacked: glyphs.filter((glyph) => inColumn.has(glyph)), rest: glyphs.filter((glyph) => !inColumn.has(glyph)) };
}

/** The columns of stacked glyphs, right to left, each cut into runs where a wide gap opens, top to bottom. */
export function verticalColumns(glyphs: Glyph[]): VerticalColumn[] {
  const columns: Glyph[][] = [];
  for (const glyph of [...glyphs].sort((a, b) => b.x - a.x)) {
    const column = columns.find((candidate) => Math.abs(candidate[0].x - glyph.x) <= SIDEWAYS * Math.max(candidate[0].size, glyph.size));
    if (column) column.push(glyph);
    else columns.push([glyph]);
  }
  return columns.flatMap((column) => {
    const runs: Glyph[][] = [];
    for (const glyph of column.sort((a, b) => b.y - a.y)) {
      const run = runs[runs.length - 1];
      const previous = run?.[run.length - 1];
      if (previous && previous.y - glyph.y <= RUN_GAP * Math.max(previous.size, glyph.size)) run.push(glyph);
      else runs.push([glyph]);
    }
    return runs.map((run) => ({
      text: run.map((glyph, i) => (i > 0 && run[i - 1].y - glyph.y > (1 + WORD_GAP) * glyph.size ? ` ${glyph.text}` : glyph.text)).join(""),
      size: Math.max(...run.map((glyph) => glyph.size)),
      x: Math.min(...run.map((glyph) => glyph.x)),
      top: run[0].y + run[0].size,
      foot: run[run.length - 1].y,
    }));
  });
}

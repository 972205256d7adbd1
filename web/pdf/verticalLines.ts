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

/** Most single characters must stand in columns for the page to read as vertical. */
const STACKED_SHARE = 0.6;
const MIN_GLYPHS = 20;
/**
 * A glyph's neighbour down a column, or along a line, stands within this share of its size
 * sideways and this many sizes on.
 */
const SIDEWAYS = 0.3;
const MAX_STEP = 1.6;
/** A gap of this many sizes in a column parts two of its runs (title and name on one column). */
const RUN_GAP = 2.5;
/** A gap of this many sizes parts words within a run (family and given name). */
const WORD_GAP = 0.6;

const single = (glyph: Glyph) => Array.from(glyph.text).length === 1;

/** How far `next` stands on from `glyph` down a column, or along a line; nothing when it stands elsewhere. */
function stepTo(glyph: Glyph, next: Glyph, across: "down" | "along"): number | undefined {
  const [step, drift] = across === "down" ? [glyph.y - next.y, next.x - glyph.x] : [next.x - glyph.x, next.y - glyph.y];
  return Math.abs(drift) <= SIDEWAYS * glyph.size && step > 0.5 * glyph.size && step <= MAX_STEP * glyph.size ? step : undefined;
}

function nearestStep(glyph: Glyph, neighbours: Glyph[], across: "down" | "along"): number {
  return Math.min(Infinity, ...neighbours.flatMap((other) => stepTo(glyph, other, across) ?? []));
}

/** Glyphs by square cells of the given side, so that a glyph's neighbours are found in the cells around it. */
function gridOf(glyphs: Glyph[], side: number): (glyph: Glyph) => Glyph[] {
  const key = (x: number, y: number) => `${Math.floor(x / side)},${Math.floor(y / side)}`;
  const cells = new Map<string, Glyph[]>();
  for (const glyph of glyphs) {
    const at = key(glyph.x, glyph.y);
    const cell = cells.get(at);
    if (cell) cell.push(glyph);
    else cells.set(at, [glyph]);
  }
  return (glyph) => {
    // A glyph larger than the usual reaches over more cells.
    const reach = Math.ceil((glyph.size * MAX_STEP) / side);
    const steps = Array.from({ length: 2 * reach + 1 }, (_, i) => i - reach);
    return steps.flatMap((dx) => steps.flatMap((dy) => cells.get(key(glyph.x + dx * side, glyph.y + dy * side)) ?? []));
  };
}

/**
 * A vertical page's glyphs set in columns and the rest (a horizontal header or foot), when most of
 * the page's single characters stand closer to the next one down than to the next one along: set
 * solid down columns. Nothing for a page set horizontally, also one drawn character by character.
 */
export function splitVertical<T extends Glyph>(glyphs: T[]): { stacked: T[]; rest: T[] } | undefined {
  const singles = glyphs.filter(single);
  if (singles.length < MIN_GLYPHS) return undefined;
  // Cells of the usual glyph's reach: one huge glyph does not make every cell hold the whole page.
  const sizes = singles.map((glyph) => glyph.size).sort((a, b) => a - b);
  const side = Math.max(1, sizes[Math.floor(sizes.length / 2)]) * MAX_STEP;
  const near = gridOf(singles, side);
  const inColumn = new Set<Glyph>();
  for (const glyph of singles) {
    const neighbours = near(glyph);
    const down = Math.min(nearestStep(glyph, neighbours, "down"), ...neighbours.flatMap((other) => stepTo(other, glyph, "down") ?? []));
    if (down < nearestStep(glyph, neighbours, "along")) inColumn.add(glyph);
  }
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

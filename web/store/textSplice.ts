/**
 * A text kept elsewhere as it was last written there, cut into the pieces it was built from, with
 * each piece's length in characters as SQLite counts them (code points).
 */
export interface WrittenPieces {
  pieces: readonly string[];
  lengths: readonly number[];
  length: number;
}

/** How to turn the written text into a new one: keep `keep` characters, put `middle`, go on at `resume`. */
export interface TextSplice {
  keep: number;
  middle: string;
  /** 1-based character position in the written text where its kept end begins. */
  resume: number;
  /** The new text as written pieces, once the splice is applied. */
  written: WrittenPieces;
}

const surrogatePairs = /[\uD800-\uDBFF][\uDC00-\uDFFF]/g;

/** Characters as SQLite counts them in a text: a surrogate pair is one. */
export function codePoints(text: string): number {
  return text.length - (text.match(surrogatePairs)?.length ?? 0);
}

export function writtenPieces(pieces: readonly string[], lengths: readonly number[]): WrittenPieces {
  return { pieces, lengths, length: sum(lengths, 0, lengths.length) };
}

/**
 * The splice from `before` to the concatenation of `pieces`, whose lengths are `lengths`: the
 * pieces the two share at their start and at their end are kept; only what lies between is sent.
 * Pieces are compared by value, which is quick for the unchanged ones since they are the same
 * strings.
 */
export function spliceInto(before: WrittenPieces, pieces: readonly string[], lengths: readonly number[]): TextSplice {
  const old = before.pieces;
  const shorter = Math.min(old.length, pieces.length);
  let head = 0;
  while (head < shorter && old[head] === pieces[head]) head++;
  let tail = 0;
  while (tail < shorter - head && old[old.length - 1 - tail] === pieces[pieces.length - 1 - tail]) tail++;
  return {
    keep: sum(before.lengths, 0, head),
    middle: pieces.slice(head, pieces.length - tail).join(""),
    resume: before.length - sum(before.lengths, old.length - tail, old.length) + 1,
    written: writtenPieces(pieces, lengths),
  };
}

/** Whether `pieces` joined are exactly `text`, found without joining them into one large string. */
export function joinsTo(pieces: readonly string[], text: string): boolean {
  let offset = 0;
  for (const piece of pieces) {
    if (!text.startsWith(piece, offset)) return false;
    offset += piece.length;
  }
  return offset === text.length;
}

function sum(values: readonly number[], from: number, to: number): number {
  let total = 0;
  for (let index = from; index < to; index++) total += values[index];
  return total;
}

import { patchedPlaces } from "./entryLineage";
import { codePoints } from "./textSplice";
import type { AppState, Reference } from "./types";

// Entries per cached block: a changed entry costs one block's join, not the whole library's.
const blockSize = 256;

export interface SerializedState {
  text: string;
  /**
   * The text cut into pieces whose concatenation is `text`: the opening, one piece per block of
   * entries (with the comma before it), and the templates and settings. A piece that did not
   * change since the previous save is the very same string, so a copy of the text elsewhere can
   * be brought up to date with only the pieces that did.
   */
  pieces: readonly string[];
  /**
   * Each piece's length in characters as SQLite counts them, worked out with the entries' texts,
   * so the mirror need not go through megabytes again to know where a changed piece lies.
   */
  lengths: readonly number[];
}

interface Piece {
  text: string;
  length: number;
}

const opening = '{"references":[';

export interface StateSerializer {
  (state: AppState): SerializedState;
  /** Serialises entries `from` to `to` ahead, so that the next call has only their texts to join. */
  prepare(references: readonly Reference[], from: number, to: number): void;
}

/**
 * Serialises the state document as compact JSON, byte-identical to JSON.stringify of
 * {references, templates, settings}. Entries are replaced, never mutated, so the text of an
 * unchanged entry is reused from the previous saves, keyed by the record's identity; so is the
 * text of a block of entries that all sit where they sat in the previous save.
 */
export function createStateSerializer(): StateSerializer {
  const entryPieces = new WeakMap<Reference, Piece>();
  const entryPiece = (reference: Reference): Piece => {
    let piece = entryPieces.get(reference);
    if (piece === undefined) {
      const text = JSON.stringify(reference);
      piece = { text, length: codePoints(text) };
      entryPieces.set(reference, piece);
    }
    return piece;
  };
  let previous: readonly Reference[] = [];
  let previousBlocks: Piece[] = [];
  // Blocks joined ahead by `prepare`, good only for the very array they were joined from.
  let prepared: { references: readonly Reference[]; blocks: Piece[] } | undefined;

  // The blocks holding an entry replaced since the previous save, when the library was made from
  // that save's by replacing entries; then no other block needs its entries compared.
  let patchedBlocks: { previous: readonly Reference[]; references: readonly Reference[]; blocks?: Set<number> } | undefined;
  const blocksPatchedIn = (references: readonly Reference[]): Set<number> | undefined => {
    if (patchedBlocks?.references !== references || patchedBlocks.previous !== previous) {
      const places = patchedPlaces(previous, references);
      patchedBlocks = { previous, references, blocks: places && new Set(places.map((index) => Math.floor(index / blockSize))) };
    }
    return patchedBlocks.blocks;
  };

  const blockUnchanged = (references: readonly Reference[], start: number, end: number): boolean => {
    if (end > previous.length) return false;
    const patched = blocksPatchedIn(references);
    if (patched && !patched.has(Math.floor(start / blockSize))) return true;
    for (let index = start; index < end; index++) if (references[index] !== previous[index]) return false;
    return true;
  };

  /** The block's piece, led by its comma after the first: the previous save's when it is unchanged. */
  const blockPiece = (references: readonly Reference[], block: number): Piece => {
    const start = block * blockSize;
    const end = Math.min(start + blockSize, references.length);
    const reusable = end - start === blockSize || end === previous.length;
    if (reusable && block < previousBlocks.length && blockUnchanged(references, start, end)) return previousBlocks[block];
    const entries = references.slice(start, end).map(entryPiece);
    // The commas between the entries, and the one before the block after the first.
    let length = end - start - (block === 0 ? 1 : 0);
    for (const entry of entries) length += entry.length;
    return { text: (block === 0 ? "" : ",") + entries.map((entry) => entry.text).join(","), length };
  };

  const referenceBlocks = (references: readonly Reference[]): Piece[] => {
    const ahead = prepared?.references === references ? prepared.blocks : [];
    prepared = undefined;
    const blocks: Piece[] = [];
    for (let block = 0; block * blockSize < references.length; block++) blocks.push(ahead[block] ?? blockPiece(references, block));
    previous = references;
    previousBlocks = blocks;
    return blocks;
  };

  const serialize = (state: AppState): SerializedState => {
    const closing = `],"templates":${JSON.stringify(state.templates)},"settings":${JSON.stringify(state.settings)}}`;
    const blocks = referenceBlocks(state.references);
    const pieces = [opening, ...blocks.map((block) => block.text), closing];
    const lengths = [opening.length, ...blocks.map((block) => block.length), codePoints(closing)];
    // Joined by concatenation, which the engine keeps as a rope until the text is read.
    let text = "";
    for (const piece of pieces) text += piece;
    return { text, pieces, lengths };
  };
  // A block that ends within the range is joined at once; of one that goes on past it, only the
  // entries within it are serialised (an entry where the previous save had the same record is
  // known to be cached).
  const prepare = (references: readonly Reference[], from: number, to: number) => {
    const end = Math.min(to, references.length);
    if (prepared?.references !== references) prepared = { references, blocks: [] };
    for (let block = Math.floor(from / blockSize); block * blockSize < end; block++) {
      if (Math.min((block + 1) * blockSize, references.length) <= end) {
        prepared.blocks[block] ??= blockPiece(references, block);
        continue;
      }
      for (let index = Math.max(from, block * blockSize); index < end; index++) {
        if (references[index] !== previous[index]) entryPiece(references[index]);
      }
    }
  };
  return Object.assign(serialize, { prepare });
}

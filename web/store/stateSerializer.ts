import { patchedPlaces } from "./entryLineage";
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
  const entryTexts = new WeakMap<Reference, string>();
  const entryText = (reference: Reference): string => {
    let text = entryTexts.get(reference);
    if (text === undefined) {
      text = JSON.stringify(reference);
      entryTexts.set(reference, text);
    }
    return text;
  };
  let previous: readonly Reference[] = [];
  let previousBlocks: string[] = [];
  // Blocks joined ahead by `prepare`, good only for the very array they were joined from.
  let prepared: { references: readonly Reference[]; blocks: string[] } | undefined;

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
  const blockText = (references: readonly Reference[], block: number): string => {
    const start = block * blockSize;
    const end = Math.min(start + blockSize, references.length);
    const reusable = end - start === blockSize || end === previous.length;
    return reusable && block < previousBlocks.length && blockUnchanged(references, start, end)
      ? previousBlocks[block]
      : (block === 0 ? "" : ",") + references.slice(start, end).map(entryText).join(",");
  };

  const referenceBlocks = (references: readonly Reference[]): string[] => {
    const ahead = prepared?.references === references ? prepared.blocks : [];
    prepared = undefined;
    const blocks: string[] = [];
    for (let block = 0; block * blockSize < references.length; block++) blocks.push(ahead[block] ?? blockText(references, block));
    previous = references;
    previousBlocks = blocks;
    return blocks;
  };

  const serialize = (state: AppState): SerializedState => {
    const pieces = [
      opening,
      ...referenceBlocks(state.references),
      `],"templates":${JSON.stringify(state.templates)},"settings":${JSON.stringify(state.settings)}}`,
    ];
    // Joined by concatenation, which the engine keeps as a rope until the text is read.
    let text = "";
    for (const piece of pieces) text += piece;
    return { text, pieces };
  };
  // A block that ends within the range is joined at once; of one that goes on past it, only the
  // entries within it are serialised (an entry where the previous save had the same record is
  // known to be cached).
  const prepare = (references: readonly Reference[], from: number, to: number) => {
    const end = Math.min(to, references.length);
    if (prepared?.references !== references) prepared = { references, blocks: [] };
    for (let block = Math.floor(from / blockSize); block * blockSize < end; block++) {
      if (Math.min((block + 1) * blockSize, references.length) <= end) {
        prepared.blocks[block] ??= blockText(references, block);
        continue;
      }
      for (let index = Math.max(from, block * blockSize); index < end; index++) {
        if (references[index] !== previous[index]) entryText(references[index]);
      }
    }
  };
  return Object.assign(serialize, { prepare });
}

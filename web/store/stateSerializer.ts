import type { AppState, Reference } from "./types";

// Entries per cached block: a changed entry costs one block's join, not the whole library's.
const blockSize = 256;

/**
 * Serialises the state document as compact JSON, byte-identical to JSON.stringify of
 * {references, templates, settings}. Entries are replaced, never mutated, so the text of an
 * unchanged entry is reused from the previous saves, keyed by the record's identity; so is the
 * text of a block of entries that all sit where they sat in the previous save.
 */
export function createStateSerializer(): (state: AppState) => string {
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

  const blockUnchanged = (references: readonly Reference[], start: number, end: number): boolean => {
    if (end > previous.length) return false;
    for (let index = start; index < end; index++) if (references[index] !== previous[index]) return false;
    return true;
  };

  const referencesText = (references: readonly Reference[]): string => {
    const blocks: string[] = [];
    for (let start = 0; start < references.length; start += blockSize) {
      const end = Math.min(start + blockSize, references.length);
      const block = blocks.length;
      const reusable = end - start === blockSize || end === previous.length;
      blocks.push(
        reusable && block < previousBlocks.length && blockUnchanged(references, start, end)
          ? previousBlocks[block]
          : references.slice(start, end).map(entryText).join(","),
      );
    }
    previous = references;
    previousBlocks = blocks;
    // Joined by concatenation, which the engine keeps as a rope until the text is read.
    let text = "";
    for (const block of blocks) text = text === "" ? block : `${text},${block}`;
    return text;
  };

  return (state) =>
    `{"references":[${referencesText(state.references)}],` +
    `"templates":${JSON.stringify(state.templates)},` +
    `"settings":${JSON.stringify(state.settings)}}`;
}

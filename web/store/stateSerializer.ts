import type { AppState, Reference } from "./types";

/**
 * Serialises the state document as compact JSON, byte-identical to JSON.stringify of
 * {references, templates, settings}. Entries are replaced, never mutated, so the text of an
 * unchanged entry is reused from the previous saves, keyed by the record's identity.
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
  return (state) =>
    `{"references":[${state.references.map(entryText).join(",")}],` +
    `"templates":${JSON.stringify(state.templates)},` +
    `"settings":${JSON.stringify(state.settings)}}`;
}

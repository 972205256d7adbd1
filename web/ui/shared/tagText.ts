const tagSeparators = /[、,;；\n\r\t]+/;

/** Pieces of typed tag text; a slash is an ordinary character. */
export function splitTagText(text: string): string[] {
  return text
    .split(tagSeparators)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** Each text once, at its first place. */
export function uniqueInOrder(texts: readonly string[]): string[] {
  return [...new Set(texts)];
}

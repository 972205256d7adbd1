const tagSeparators = /[、,;；\n\r\t]+/;

/** Pieces of typed tag text; a slash is an ordinary character. */
export function splitTagText(text: string): string[] {
  return text
    .split(tagSeparators)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

// An entry's tag list is short, and a scan of it costs less than making a set: a bulk tag change
// does this for every entry of the library in one go.
const longestScanned = 16;

/** Each text once, at its first place. */
export function uniqueInOrder(texts: readonly string[]): string[] {
  if (texts.length > longestScanned) return [...new Set(texts)];
  const unique: string[] = [];
  for (const text of texts) if (!unique.includes(text)) unique.push(text);
  return unique;
}

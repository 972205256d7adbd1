/**
 * Two spaces per level, LF line ends, no final line end, keys in the records' own order and
 * non-ASCII characters as they are: exactly what JSON.stringify produces with an indent of 2.
 */
export function toJsonText(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

import type { Author } from "../../store/types";

/** Authors typed as one line; "・", "," and "、" separate names, the full-width "，" does not. */
export function authorsFromText(text: string): Author[] {
  return text
    .split(/[・,、]/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "")
    .map((name) => ({ familyName: name.replace(/\s+/g, ""), givenName: "", displayName: name }));
}

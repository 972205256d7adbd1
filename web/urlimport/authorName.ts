import type { Author } from "../store/types";

/** Splits a name text at spaces and ASCII commas: the first piece is taken as the family name. */
export function parseAuthorName(text: string): Author {
  const displayName = text.replace(/\s+/g, " ").trim();
  const pieces = displayName.split(/[ ,]+/).filter((piece) => piece !== "");
  return {
    familyName: pieces[0] ?? displayName,
    givenName: pieces.slice(1).join(" "),
    displayName,
  };
}

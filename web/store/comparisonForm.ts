// White space, punctuation and symbols; JavaScript's \s is exactly the white-space set used here.
const ignoredForComparison = /[\s\p{P}\p{S}]/gu;

/** Comparison form of a title, name or journal: NFKC, lower case, no spaces, punctuation or symbols. */
export function normalizeForMatch(text: string | null | undefined): string {
  return (text ?? "").normalize("NFKC").toLowerCase().replace(ignoredForComparison, "");
}

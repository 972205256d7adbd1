import type { Author, Reference } from "../../store/types";

/** How an entry is named in lists and menus when it has no title yet. */
export function referenceLabel(reference: Pick<Reference, "title" | "pdfName">): string {
  return reference.title || reference.pdfName || "タイトル未設定";
}

export function authorText(authors: readonly Author[]): string {
  return authors.map((author) => author.displayName).join("・");
}

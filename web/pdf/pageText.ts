// How page texts are joined into one document text and split back again.
export const PAGE_SEPARATOR = "\n<<<PAGE_BREAK>>>\n";

export function joinPages(pages: string[]): string {
  return pages.join(PAGE_SEPARATOR);
}

export function splitPages(text: string): string[] {
  return text.split(PAGE_SEPARATOR);
}

export function countNonWhiteSpace(text: string): number {
  return text.replace(/\s/g, "").length;
}

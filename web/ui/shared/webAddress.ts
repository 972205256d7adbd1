/** Whether typed text names a web address rather than search words. */
export function isWebAddress(text: string): boolean {
  return /^https?:\/\//i.test(text.trim());
}

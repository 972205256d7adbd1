/**
 * An entry's address as the system browser may be handed it, or undefined for any scheme but
 * http and https: an address from a restored backup or a catalogue could be script or a local file.
 */
export function openableWebAddress(address: string): string | undefined {
  let parsed: URL;
  try {
    parsed = new URL(address.trim());
  } catch {
    return undefined;
  }
  return parsed.protocol === "http:" || parsed.protocol === "https:" ? parsed.href : undefined;
}

/** Whether typed text names a web address rather than search words. */
export function isWebAddress(text: string): boolean {
  return /^https?:\/\//i.test(text.trim());
}

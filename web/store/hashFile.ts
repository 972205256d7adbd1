/** SHA-256 of the file's whole content as 64 lower-case hexadecimal digits. */
export async function hashFile(file: Blob): Promise<string> {
  return sha256Hex(await file.arrayBuffer());
}

/** SHA-256 of the bytes as 64 lower-case hexadecimal digits. */
export function sha256Hex(bytes: BufferSource): Promise<string> {
  return digestHex("SHA-256", bytes);
}

/** SHA-384 of the text's UTF-8 bytes as 96 lower-case hexadecimal digits. */
export function textSha384Hex(text: string): Promise<string> {
  return digestHex("SHA-384", new TextEncoder().encode(text));
}

async function digestHex(algorithm: string, bytes: BufferSource): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest(algorithm, bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

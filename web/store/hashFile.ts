/** SHA-256 of the file's whole content as 64 lower-case hexadecimal digits. */
export async function hashFile(file: Blob): Promise<string> {
  return sha256Hex(await file.arrayBuffer());
}

/** SHA-256 of the bytes as 64 lower-case hexadecimal digits. */
export async function sha256Hex(bytes: BufferSource): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

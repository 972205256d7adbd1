import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { ContentDigest } from "./contentDigest";
import { Sha256 } from "./sha256";

function bytesOf(length: number, seed: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let state = seed;
  for (let i = 0; i < length; i += 1) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

describe("SHA-256 fed in pieces", () => {
  // Lengths around the 64-byte block and the 56 bytes after which the length needs a block of its own.
  const lengths = [0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000, 70000];
  const pieceSizes = [1, 7, 64, 100, 1 << 16];

  it.each(lengths)("%i bytes: the digest of the whole, however the input is cut", (length) => {
    const bytes = bytesOf(length, length + 1);
    const expected = createHash("sha256").update(bytes).digest("hex");
    for (const piece of pieceSizes) {
      const hash = new Sha256();
      for (let at = 0; at < length; at += piece) hash.update(bytes.subarray(at, at + piece));
      hash.update(new Uint8Array(0));
      expect(hash.hex(), `pieces of ${piece}`).toBe(expected);
    }
  });
});

describe("content digest", () => {
  // Both sides of the size up to which the content is hashed in one native call.
  const mib = 1024 * 1024;
  const lengths = [0, 1000, 16 * mib, 16 * mib + 1, 20 * mib + 17];

  it.each(lengths)("%i bytes: the SHA-256 of the whole", async (length) => {
    const bytes = bytesOf(length, 7);
    const digest = new ContentDigest();
    for (let at = 0; at < length; at += 65537) digest.update(bytes.subarray(at, at + 65537));
    expect(await digest.hex()).toBe(createHash("sha256").update(bytes).digest("hex"));
  });
});

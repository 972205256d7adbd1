import { describe, expect, it } from "vitest";
import { blobInPieces, joinedBuffer } from "./blobMaking";

function bytes(length: number, seed: number): Uint8Array<ArrayBuffer> {
  const result = new Uint8Array(length);
  for (let i = 0; i < length; i += 1) result[i] = (i * 31 + seed) % 251;
  return result;
}

describe("Blobs made for the workers", () => {
  it.each([
    ["empty", 0],
    ["shorter than a piece", 1000],
    ["exactly one piece", 256 * 1024],
    ["pieces and a remainder", 3 * 256 * 1024 + 17],
  ])("hold the bytes as they were: %s", async (_, length) => {
    const original = bytes(length, 3);
    const blob = await blobInPieces(original.slice().buffer);
    expect(blob.size).toBe(length);
    expect(Buffer.from(await blob.arrayBuffer()).equals(Buffer.from(original))).toBe(true);
  });

  it("join chunks, views into larger buffers among them, in their order", () => {
    const shared = bytes(100, 1);
    const chunks = [shared.subarray(10, 20), bytes(5, 2), new Uint8Array(0), shared.subarray(0, 3)];
    expect([...new Uint8Array(joinedBuffer(chunks))]).toEqual(chunks.flatMap((chunk) => [...chunk]));
  });
});

import type { CompressedEntry } from "../store/types";
import { ContentDigest } from "./contentDigest";
import { crc32 } from "./crc32";
import { methodDeflated } from "./zipFraming";

// Input is read in slices of 1 MiB, so no more than one slice of a PDF is held at a time (each read
// of a Blob is a round trip to the browser's storage, so smaller reads are far slower). Inflation
// is fed pieces of 64 KiB so that one piece of a crafted entry cannot inflate to a huge chunk
// before the limit is checked.
const sliceBytes = 1024 * 1024;
const inflatePieceBytes = 64 * 1024;
// Output chunks are folded into Blobs as they come, which hands them to the browser's blob storage.
// A Blob made in a worker is registered through the page's thread, which copies its bytes there:
// folds of 8 MiB held that thread for 50–70 ms each, folds of 256 KiB for a few.
const foldBytes = 256 * 1024;

function slices(blob: Blob, pieceBytes: number, onSlice: (bytes: Uint8Array) => void = () => {}): ReadableStream<BufferSource> {
  let offset = 0;
  return new ReadableStream<BufferSource>(
    {
      async pull(controller) {
        if (offset >= blob.size) {
          controller.close();
          return;
        }
        const bytes = new Uint8Array(await blob.slice(offset, offset + sliceBytes).arrayBuffer());
        offset += bytes.length;
        onSlice(bytes);
        for (let at = 0; at < bytes.length; at += pieceBytes) controller.enqueue(bytes.subarray(at, at + pieceBytes));
      },
    },
    { highWaterMark: 1 },
  );
}

/** Reads the stream into a Blob; `onChunk` may throw to stop reading. */
async function collect(stream: ReadableStream<Uint8Array>, onChunk: (chunk: Uint8Array) => void = () => {}): Promise<Blob> {
  const reader = stream.getReader();
  const parts: Blob[] = [];
  let chunks: Uint8Array<ArrayBuffer>[] = [];
  let chunkBytes = 0;
  const fold = () => {
    if (chunks.length > 0) parts.push(new Blob(chunks));
    chunks = [];
    chunkBytes = 0;
  };
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      onChunk(value);
      chunks.push(value as Uint8Array<ArrayBuffer>);
      chunkBytes += value.length;
      if (chunkBytes >= foldBytes) fold();
    }
  } catch (error) {
    await reader.cancel().catch(() => undefined);
    throw error;
  }
  fold();
  return new Blob(parts);
}

/** The file as a DEFLATE entry at zlib's default level (6), with its checksum and sizes. */
export async function compressEntry(file: Blob): Promise<CompressedEntry> {
  let checksum = 0;
  const source = slices(file, sliceBytes, (bytes) => (checksum = crc32(bytes, checksum)));
  const data = await collect(source.pipeThrough(new CompressionStream("deflate-raw")));
  return { crc32: checksum, size: file.size, compressedSize: data.size, data };
}

export type InflateResult = { ok: true; file: Blob; sha256: string } | { ok: false; reason: "tooLarge" | "damaged" };

/** An entry's stored bytes with what its archive declares about the original. */
export interface StoredEntry {
  data: Blob;
  method: number;
  crc32: number;
  size: number;
}

class TooLarge extends Error {}

/**
 * The entry's original bytes, stopped as soon as they pass `limit`, and their SHA-256; damaged
 * when the checksum or size differs from what the archive declares.
 */
export async function inflateEntry(entry: StoredEntry, limit: number): Promise<InflateResult> {
  let checksum = 0;
  let total = 0;
  const digest = new ContentDigest();
  const source = slices(entry.data, inflatePieceBytes);
  const stream =
    entry.method === methodDeflated
      ? source.pipeThrough(new DecompressionStream("deflate-raw"))
      : (source as ReadableStream<Uint8Array<ArrayBuffer>>);
  let file: Blob;
  try {
    file = await collect(stream, (chunk) => {
      total += chunk.length;
      if (total > limit) throw new TooLarge();
      checksum = crc32(chunk, checksum);
      digest.update(chunk);
    });
  } catch (error) {
    return { ok: false, reason: error instanceof TooLarge ? "tooLarge" : "damaged" };
  }
  if (checksum !== entry.crc32 || file.size !== entry.size) return { ok: false, reason: "damaged" };
  return { ok: true, file, sha256: await digest.hex() };
}

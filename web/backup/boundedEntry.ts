import type JSZip from "jszip";
import { crc32 } from "./crc32";

// JSZip keeps the sizes and checksum it read from the central directory and can stream an entry's
// inflated bytes; none of this is in its published typings.
interface LoadedEntry {
  _data?: { uncompressedSize?: number; crc32?: number };
  internalStream(type: "uint8array"): EntryStream;
}

interface EntryStream {
  on(event: "data", listener: (chunk: Uint8Array) => void): EntryStream;
  on(event: "end", listener: () => void): EntryStream;
  on(event: "error", listener: (error: unknown) => void): EntryStream;
  pause(): EntryStream;
  resume(): EntryStream;
}

/** The size the archive declares for an entry; it may lie, so reading still counts the bytes. */
export function declaredSize(entry: JSZip.JSZipObject): number {
  return (entry as unknown as LoadedEntry)._data?.uncompressedSize ?? 0;
}

export interface EntryFailures {
  tooLarge: () => Error;
  /** The inflated bytes do not match the archive's checksum, which JSZip itself does not check. */
  damaged: () => Error;
}

/**
 * Inflates an entry but gives up as soon as it yields more than `limit` bytes, so that an archive
 * whose entry inflates far beyond its stated size cannot exhaust memory. A damaged archive can still
 * inflate without complaint, so the bytes are checked against the entry's recorded CRC-32.
 */
export function readEntryWithin(entry: JSZip.JSZipObject, limit: number, failures: EntryFailures): Promise<Uint8Array> {
  if (declaredSize(entry) > limit) return Promise.reject(failures.tooLarge());
  const expectedCrc = (entry as unknown as LoadedEntry)._data?.crc32;
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let total = 0;
    let crc = 0;
    let settled = false;
    const stream = (entry as unknown as LoadedEntry).internalStream("uint8array");
    stream
      .on("data", (chunk) => {
        if (settled) return;
        total += chunk.length;
        if (total > limit) {
          settled = true;
          chunks.length = 0;
          stream.pause();
          reject(failures.tooLarge());
          return;
        }
        crc = crc32(chunk, crc);
        chunks.push(chunk);
      })
      .on("error", (error) => {
        if (settled) return;
        settled = true;
        reject(error);
      })
      .on("end", () => {
        if (settled) return;
        settled = true;
        if (expectedCrc !== undefined && crc !== expectedCrc >>> 0) reject(failures.damaged());
        else resolve(concatenate(chunks, total));
      })
      .resume();
  });
}

function concatenate(chunks: Uint8Array[], total: number): Uint8Array {
  if (chunks.length === 1) return chunks[0];
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

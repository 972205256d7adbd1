// This WebKit spends the page's thread on every byte put into a Blob, whichever thread makes it, and
// a worker's Blobs hold it in long stretches (80-110 ms while three workers compress). So workers
// hand their bytes to the page, which makes the Blob a small piece per task, with its own work between.

/** Makes one Blob of the chunks, in their order. */
export type BlobMaker = (chunks: Uint8Array<ArrayBuffer>[]) => Promise<Blob>;

export const blobHere: BlobMaker = async (chunks) => new Blob(chunks);

const pieceBytes = 256 * 1024;

function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** The bytes as a Blob, made one piece per task. */
export async function blobInPieces(bytes: ArrayBuffer): Promise<Blob> {
  const pieces: Blob[] = [];
  for (let at = 0; at < bytes.byteLength; at += pieceBytes) {
    if (at > 0) await nextTask();
    pieces.push(new Blob([new Uint8Array(bytes, at, Math.min(pieceBytes, bytes.byteLength - at))]));
  }
  return new Blob(pieces);
}

/** The chunks joined into one buffer of their own, which can be handed to another thread as it is. */
export function joinedBuffer(chunks: readonly Uint8Array[]): ArrayBuffer {
  const joined = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    joined.set(chunk, at);
    at += chunk.length;
  }
  return joined.buffer;
}

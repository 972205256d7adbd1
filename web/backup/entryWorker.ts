// Compresses and inflates archive entries off the page's thread; the page makes their Blobs.
import { joinedBuffer, type BlobMaker } from "./blobMaking";
import { runJobHere, type EntryJob } from "./entryJob";

type PageMessage = { id: number; job: EntryJob } | { blobRequest: number; blob: Blob };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PageMessage>) => void) | null;
  postMessage(message: unknown, transfer?: Transferable[]): void;
};

const blobsAsked = new Map<number, (blob: Blob) => void>();
let nextBlobRequest = 0;

const blobFromPage: BlobMaker = (chunks) =>
  new Promise((resolve) => {
    const blobRequest = nextBlobRequest++;
    blobsAsked.set(blobRequest, resolve);
    const bytes = joinedBuffer(chunks);
    scope.postMessage({ blobRequest, bytes }, [bytes]);
  });

scope.onmessage = async ({ data }) => {
  if ("blobRequest" in data) {
    blobsAsked.get(data.blobRequest)?.(data.blob);
    blobsAsked.delete(data.blobRequest);
    return;
  }
  const { id, job } = data;
  try {
    scope.postMessage({ id, result: await runJobHere(job, blobFromPage) });
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
};

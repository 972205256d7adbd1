// Compresses and inflates archive entries off the page's thread.
import { compressEntry, inflateEntry } from "./entryCodec";
import type { EntryJob } from "./entryJobs";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ id: number; job: EntryJob }>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = async ({ data: { id, job } }) => {
  try {
    const result = job.kind === "compress" ? await compressEntry(job.file) : await inflateEntry(job.data, job.method, job.limit);
    scope.postMessage({ id, result });
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
};

import { saveCompressedEntry } from "../store/compressedEntries";
import type { CompressedEntry } from "../store/types";
import { compressEntry, inflateEntry, type InflateResult } from "./entryCodec";

export type EntryJob =
  | { kind: "compress"; file: Blob }
  // The worker stores the entry itself, so its bytes never pass through the page.
  | { kind: "compressToCache"; file: Blob; hash: string }
  | { kind: "inflate"; data: Blob; method: number; limit: number };

export type JobResult<J extends EntryJob> = J extends { kind: "compress" }
  ? CompressedEntry
  : J extends { kind: "compressToCache" }
    ? void
    : InflateResult;

/** Runs the job on the calling thread: inside a worker, or in place where there are none. */
export async function runJobHere<J extends EntryJob>(job: J): Promise<JobResult<J>> {
  switch (job.kind) {
    case "compress":
      return (await compressEntry(job.file)) as JobResult<J>;
    case "compressToCache":
      return (await saveCompressedEntry(job.hash, await compressEntry(job.file))) as JobResult<J>;
    default:
      return (await inflateEntry(job.data, job.method, job.limit)) as JobResult<J>;
  }
}

import { saveCompressedEntry } from "../store/compressedEntries";
import type { CompressedEntry } from "../store/types";
import { compressEntry, inflateEntry, type InflateResult, type StoredEntry } from "./entryCodec";
import { stageEntry, type StageJob, type StageResult } from "./stageEntry";

export type EntryJob =
  | { kind: "compress"; file: Blob }
  // The worker stores the entry itself, so its bytes never pass through the page.
  | { kind: "compressToCache"; file: Blob; hash: string }
  | { kind: "inflate"; entry: StoredEntry; limit: number }
  // Likewise a restored PDF: checked and staged where it was inflated.
  | ({ kind: "stage" } & StageJob);

export type JobResult<J extends EntryJob> = J extends { kind: "compress" }
  ? CompressedEntry
  : J extends { kind: "compressToCache" }
    ? void
    : J extends { kind: "inflate" }
      ? InflateResult
      : StageResult;

/** Runs the job on the calling thread: inside a worker, or in place where there are none. */
export async function runJobHere<J extends EntryJob>(job: J): Promise<JobResult<J>> {
  switch (job.kind) {
    case "compress":
      return (await compressEntry(job.file)) as JobResult<J>;
    case "compressToCache":
      return (await saveCompressedEntry(job.hash, await compressEntry(job.file))) as JobResult<J>;
    case "inflate":
      return (await inflateEntry(job.entry, job.limit)) as JobResult<J>;
    default:
      return (await stageEntry(job)) as JobResult<J>;
  }
}

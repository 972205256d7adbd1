import type { CompressedEntry } from "../store/types";
import { cacheStoredPdf, type CachedPdf } from "./cacheStoredPdf";
import { compressEntry, inflateEntry, type InflateResult, type StoredEntry } from "./entryCodec";
import { stageEntry, type StageJob, type StageResult } from "./stageEntry";

export type EntryJob =
  | { kind: "compress"; file: Blob }
  // The worker reads the PDF and stores its entry itself, so its bytes never pass through the page.
  | { kind: "cacheStoredPdf"; referenceId: string }
  | { kind: "inflate"; entry: StoredEntry; limit: number }
  // Likewise a restored PDF: checked and staged where it was inflated.
  | ({ kind: "stage" } & StageJob);

export type JobResult<J extends EntryJob> = J extends { kind: "compress" }
  ? CompressedEntry
  : J extends { kind: "cacheStoredPdf" }
    ? CachedPdf | null
    : J extends { kind: "inflate" }
      ? InflateResult
      : StageResult;

/** Runs the job on the calling thread: inside a worker, or in place where there are none. */
export async function runJobHere<J extends EntryJob>(job: J): Promise<JobResult<J>> {
  switch (job.kind) {
    case "compress":
      return (await compressEntry(job.file)) as JobResult<J>;
    case "cacheStoredPdf":
      return (await cacheStoredPdf(job.referenceId)) as JobResult<J>;
    case "inflate":
      return (await inflateEntry(job.entry, job.limit)) as JobResult<J>;
    default:
      return (await stageEntry(job)) as JobResult<J>;
  }
}

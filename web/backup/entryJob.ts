import type { CompressedEntry } from "../store/types";
import { compressEntry, inflateEntry, type InflateResult, type StoredEntry } from "./entryCodec";
import { stageEntry, type StageJob, type StageResult } from "./stageEntry";

export type EntryJob =
  | { kind: "compress"; file: Blob }
  | { kind: "inflate"; entry: StoredEntry; limit: number }
  | ({ kind: "stage" } & StageJob);

export type JobResult<J extends EntryJob> = J extends { kind: "compress" }
  ? CompressedEntry
  : J extends { kind: "inflate" }
    ? InflateResult
    : StageResult;

/** Runs the job here, in whichever thread this is. */
export function runJobHere(job: EntryJob): Promise<CompressedEntry | InflateResult | StageResult> {
  if (job.kind === "compress") return compressEntry(job.file);
  if (job.kind === "inflate") return inflateEntry(job.entry, job.limit);
  return stageEntry(job);
}

import { stagePdf } from "../store/restoreStaging";
import { inflateEntry, type StoredEntry } from "./entryCodec";

export interface StageJob extends StoredEntry {
  limit: number;
  referenceId: string;
  fileName: string;
  /** The SHA-256 the library recorded for the entry's PDF, when it has one. */
  fileHash?: string;
}

export type StageResult = { ok: true } | { ok: false; reason: "tooLarge" | "damaged" | "mismatch" };

/**
 * Inflates and checks a PDF of a backup and puts it in the restore's staging store. Runs where the
 * inflation runs, so the PDF's bytes never travel to the page.
 */
export async function stageEntry(job: StageJob): Promise<StageResult> {
  const inflated = await inflateEntry(job, job.limit);
  if (!inflated.ok) return inflated;
  // An entry that carries another entry's PDF (a damaged name) is caught by the recorded hash.
  if (job.fileHash !== undefined && job.fileHash.toLowerCase() !== inflated.sha256) return { ok: false, reason: "mismatch" };
  await stagePdf(job.referenceId, new File([inflated.file], job.fileName, { type: "application/pdf" }), inflated.sha256);
  return { ok: true };
}

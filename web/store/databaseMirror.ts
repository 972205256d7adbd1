import { textSha384Hex } from "./hashFile";
import { createMirrorQueue, type MirrorJob } from "./mirrorQueue";
import { nextTask } from "./pause";
// Part of the bundle: as a chunk of its own it cost a fetch while the first screen waited for it.
import * as client from "./sqlBridgeClient";
import { codePoints, spliceInto, writtenPieces, type WrittenPieces } from "./textSplice";

export const databaseUrl = "sqlite:sorvane.db";
export const stateRowKey = "application_state";
export const revisionRowKey = "application_state_revision";
/** Names the running program that last wrote the document row in whole. */
export const writerRowKey = "application_state_writer";
/** Followed by the time it was kept: one row per unreadable document found at start. */
export const unreadableRowKeyPrefix = "application_state_unreadable_";
/** Followed by the time: the document rows held when start-up could not read them, kept before a write. */
export const unreadRowKeyPrefix = "application_state_unread_";
/** Followed by the time: this program's document, kept when another program had written the rows. */
export const unsavedRowKeyPrefix = "application_state_unsaved_";

// All rows in one statement, so the document and its revision never disagree.
const upsertStateRows =
  "INSERT INTO app_settings (key, value) VALUES ($1, $2), ($3, $4), ($5, $6) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
// Rewrites the changed stretch of the document, its revision and the writer's name together, only
// while the rows are what this program last wrote or found at start: the same revision, length and
// writer (another program may share the file). Otherwise it changes nothing and the whole document
// is written instead.
const spliceStateRows =
  "UPDATE app_settings SET value = CASE key WHEN $1 THEN substr(value, 1, $2) || $3 || substr(value, $4) WHEN $5 THEN $6 ELSE $11 END " +
  "WHERE key IN ($1, $5, $9) AND (SELECT length(value) FROM app_settings WHERE key = $1) = $7 " +
  "AND (SELECT value FROM app_settings WHERE key = $5) = $8 AND (SELECT value FROM app_settings WHERE key = $9) = $10";
// Ignored once the row is there, so that a retry after a failed write keeps the first copy.
const keepStateRowAside = "INSERT OR IGNORE INTO app_settings (key, value) SELECT $1, value FROM app_settings WHERE key = $2";
const insertUnreadableRow = "INSERT INTO app_settings (key, value) VALUES ($1, $2)";
const keepUnsavedRow = "INSERT OR IGNORE INTO app_settings (key, value) VALUES ($1, $2)";
// Whether there is a document (without its text), who wrote it last, and at which revision.
const selectWriterRows =
  "SELECT key, CASE WHEN key = $1 THEN NULL ELSE value END AS value FROM app_settings WHERE key IN ($1, $2, $3)";
// The document comes back as NULL when it is the text the caller already holds, whose digest is $4:
// that spares a large answer at every start while local storage and the database agree, and the
// text itself need not be sent to be compared (that took longer than the answer).
const selectStateRows =
  "SELECT key, CASE WHEN key = $1 AND lower(hex(sha384(value))) = $4 THEN NULL ELSE value END AS value " +
  "FROM app_settings WHERE key IN ($1, $2, $3)";

// Characters of a write past which it is sent in a task after the one that made it.
const largeWrite = 1 << 20;

/** Thrown once another program has written the document rows since this one last did. */
export class OtherWriterError extends Error {
  constructor() {
    super("another program wrote the document rows");
    this.name = "OtherWriterError";
  }
}

/** The rows' writer and revision as this program last wrote or read them; null when there were none. */
type KnownRows = { writer?: string; revision: number } | null;

function newWriterName(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

export interface StateRowWriter {
  /** One mirror run; throws on any failure. */
  write(job: MirrorJob): Promise<void>;
  /**
   * Takes the rows as start-up read them, whose document is `pieces` joined (`lengths` long), as
   * if this program had written them, so that its first run sends only what changed. Ignored once
   * a run has begun, and when the rows name no writer.
   */
  adopt(pieces: readonly string[], rows: MirroredState, lengths: readonly number[]): void;
  /** Has the next run copy the document row aside, under a key for `at`, before it writes. */
  keepAsideBeforeWriting(at: Date): void;
  /**
   * The rows start-up read (undefined when it found no document): from then on a run that finds
   * them written by another program since writes nothing over them, keeps its own document in a
   * row of its own and fails with OtherWriterError, as does every run after it. Ignored once a run
   * has begun.
   */
  guardFrom(rows: MirroredState | undefined): void;
}

/**
 * Mirror runs of one program: open the database, write the rows, close. The first run writes the
 * whole document unless the rows read at start were adopted; later ones send only the pieces that
 * changed since the last run that succeeded, and a run after a failure writes it whole again.
 */
export function createStateRowWriter(): StateRowWriter {
  const writer = newWriterName();
  let written: (WrittenPieces & { revision: number; writer: string }) | undefined;
  let begun = false;
  let keepAsideKey: string | undefined;
  // Unknown (no guard) until start-up says what it read.
  let known: KnownRows | undefined;
  let otherWriter = false;

  /** Whether the rows were written by another program since `known`; closes the database when they were. */
  async function writtenByAnother(db: string, job: MirrorJob, at: Date): Promise<boolean> {
    if (known === undefined) return false;
    const rows = await client.selectRows(db, selectWriterRows, [stateRowKey, writerRowKey, revisionRowKey]);
    if (!rows.some((row) => row.key === stateRowKey)) return false;
    const found = Object.fromEntries(rows.map((row) => [row.key, row.value]));
    const foundWriter = typeof found[writerRowKey] === "string" ? found[writerRowKey] : undefined;
    // Only this program writes its own name: rows that bear it were written by its own last run
    // (one whose answer was lost).
    if (foundWriter === writer) return false;
    if (known !== null && foundWriter === known.writer && parseRevision(found[revisionRowKey]) === known.revision) return false;
    await client.executeStatement(db, keepUnsavedRow, [unsavedRowKeyPrefix + at.toISOString(), job.text]);
    await client.closeDatabase();
    return true;
  }

  return {
    keepAsideBeforeWriting(at) {
      keepAsideKey = unreadRowKeyPrefix + at.toISOString();
    },
    guardFrom(rows) {
      if (!begun) known = rows ? { writer: rows.writer, revision: rows.revision } : null;
    },
    adopt(pieces, rows, lengths) {
      if (begun || rows.writer === undefined) return;
      written = { ...writtenPieces(pieces, lengths), revision: rows.revision, writer: rows.writer };
      known ??= { writer: rows.writer, revision: rows.revision };
    },
    async write(job) {
      if (otherWriter) throw new OtherWriterError();
      begun = true;
      const [pieces, lengths] = job.pieces && job.lengths ? [job.pieces, job.lengths] : [[job.text], [codePoints(job.text)]];
      const revision = String(job.revision);
      const before = written;
      written = undefined;
      const db = await client.loadDatabase(databaseUrl);
      if (keepAsideKey !== undefined) await client.executeStatement(db, keepStateRowAside, [keepAsideKey, stateRowKey]);
      const splice = before && spliceInto(before, pieces, lengths);
      // Working out a change of the whole library and sending it each take the page a while.
      if ((splice?.middle.length ?? job.text.length) > largeWrite) await nextTask();
      const spliced =
        splice !== undefined &&
        (await client.executeStatement(db, spliceStateRows, [
          stateRowKey, splice.keep, splice.middle, splice.resume, revisionRowKey, revision,
          before!.length, String(before!.revision), writerRowKey, before!.writer, writer,
        ])) === 3;
      if (!spliced) {
        // Rows start-up could not read are copied aside above and are no other program's.
        if (keepAsideKey === undefined && (await writtenByAnother(db, job, new Date()))) {
          otherWriter = true;
          throw new OtherWriterError();
        }
        await client.executeStatement(db, upsertStateRows, [stateRowKey, job.text, revisionRowKey, revision, writerRowKey, writer]);
      }
      const nowWritten = splice && spliced ? splice.written : writtenPieces(pieces, lengths);
      await client.closeDatabase();
      written = { ...nowWritten, revision: job.revision, writer };
      known = { writer, revision: job.revision };
      keepAsideKey = undefined;
    },
  };
}

/** Keeps an unreadable document in a row of its own, which no save writes over. Throws on any failure. */
export async function keepUnreadableStateInDatabase(text: string, at: Date): Promise<void> {
  const db = await client.loadDatabase(databaseUrl);
  await client.executeStatement(db, insertUnreadableRow, [unreadableRowKeyPrefix + at.toISOString(), text]);
  await client.closeDatabase();
}

export interface MirroredState {
  text: string;
  /** 0 when the database holds no revision (written before revisions existed). */
  revision: number;
  /** The program run that last wrote the document in whole; undefined when none is named. */
  writer?: string;
}

// The digest of the text the start-up read will send, made before the first render: a digest
// comes back only in a task of its own, and with it at hand the read is sent at once, from within
// the first render, instead of once that long task has ended.
let digestAhead: { text: string; digest?: string } | undefined;

/** Makes ahead the digest `readMirroredState(known)` will send; resolves once it is made. Never rejects. */
export function prepareMirrorRead(known: string | null): Promise<void> {
  if (known === null) return Promise.resolve();
  const ahead: { text: string; digest?: string } = { text: known };
  digestAhead = ahead;
  return textSha384Hex(known).then(
    (digest) => {
      ahead.digest = digest;
    },
    () => undefined,
  );
}

function digestMadeAhead(known: string): string | undefined {
  const ahead = digestAhead;
  digestAhead = undefined;
  return ahead?.text === known ? ahead.digest : undefined;
}

/**
 * The document the mirror holds, or undefined when it holds none; `known` is a text the caller
 * holds, which is then not sent back when it is the mirror's. Throws when the database fails.
 */
export async function readMirroredState(known: string | null = null): Promise<MirroredState | undefined> {
  // The load answers with the URL it was given, and the host runs a database's statements and its
  // closing in the order they came, after its opening: all three go at once, so the host reads a
  // large library while the page draws its first screen, instead of after it.
  const knownDigest = known === null ? null : (digestMadeAhead(known) ?? (await textSha384Hex(known)));
  const [, rows] = await Promise.all([
    client.loadDatabase(databaseUrl),
    client.selectRows(databaseUrl, selectStateRows, [stateRowKey, revisionRowKey, writerRowKey, knownDigest]),
    client.closeDatabase(),
  ]);
  const stateRow = rows.find((row) => row.key === stateRowKey);
  const valueOf = (key: string) => rows.find((row) => row.key === key)?.value;
  const text = stateRow && stateRow.value === null && known !== null ? known : stateRow?.value;
  if (typeof text !== "string" || text === "") return undefined;
  const writer = valueOf(writerRowKey);
  return { text, revision: parseRevision(valueOf(revisionRowKey)), writer: typeof writer === "string" ? writer : undefined };
}

/** A stored revision number; anything that is not a non-negative whole number counts as 0. */
export function parseRevision(value: unknown): number {
  const revision = Number(value);
  return typeof value === "string" && /^\d+$/.test(value) && Number.isSafeInteger(revision) ? revision : 0;
}

export interface MirrorOutcomeListener {
  /** A write failed; `stopped` when another program's rows ended this program's writing. */
  failed(error: unknown, stopped: boolean): void;
  /** The latest text handed to the mirror is written. */
  stored(): void;
}

let outcomeListener: MirrorOutcomeListener | undefined;
let mirrorStopped = false;
let failureWaiters: Array<() => void> = [];

/** Who hears of the shared mirror's failures and of its writes that catch up. */
export function setMirrorOutcomeListener(listener: MirrorOutcomeListener | undefined): void {
  outcomeListener = listener;
}

const sharedWriter = createStateRowWriter();
const sharedQueue = createMirrorQueue({
  write: sharedWriter.write,
  isFinal: (error) => error instanceof OtherWriterError,
  onFailure: (error, stopped) => {
    mirrorStopped ||= stopped;
    const waiters = failureWaiters;
    failureWaiters = [];
    waiters.forEach((waiter) => waiter());
    outcomeListener?.failed(error, stopped);
  },
  onStored: () => outcomeListener?.stored(),
});

/** From the rows start-up read on, the mirror writes nothing over rows another program wrote later. */
export function guardMirroredRows(rows: MirroredState | undefined): void {
  sharedWriter.guardFrom(rows);
}

/** The rows start-up could not read are copied aside before the next run writes over them. */
export function keepMirroredRowsAsideBeforeWriting(at: Date): void {
  sharedWriter.keepAsideBeforeWriting(at);
}

/** The rows start-up read hold `pieces` joined: the next run need send only what changes. */
export function adoptMirroredRows(pieces: readonly string[], rows: MirroredState, lengths: readonly number[]): void {
  sharedWriter.adopt(pieces, rows, lengths);
}

/**
 * Hands a just-saved text to the database mirror. Resolves once it, or a newer text, is written;
 * failures go to the console and are retried, never thrown.
 */
export function mirrorStateToDatabase(
  text: string,
  revision: number,
  pieces?: readonly string[],
  lengths?: readonly number[],
): Promise<void> {
  latestSubmitted = sharedQueue.submit({ text, revision, pieces, lengths });
  return latestSubmitted;
}

let latestSubmitted: Promise<void> = Promise.resolve();

/** Resolves once the latest text handed to the mirror, or a newer one, is written; at once when none was. */
export function mirrorWritten(): Promise<void> {
  return latestSubmitted;
}

/**
 * Whether the latest text handed to the mirror gets written: true once it (or a newer one) is,
 * false at the first failure from now on, when the mirror has stopped, or at once when a retry was
 * waiting and fails again (it is made at once).
 */
export function latestMirrorOutcome(): Promise<boolean> {
  if (mirrorStopped) return Promise.resolve(false);
  return new Promise((resolve) => {
    failureWaiters.push(() => resolve(false));
    void latestSubmitted.then(() => resolve(true));
    sharedQueue.retryNow();
  });
}

import { createMirrorQueue, type MirrorJob } from "./mirrorQueue";

export const databaseUrl = "sqlite:sorvane.db";
export const stateRowKey = "application_state";
export const revisionRowKey = "application_state_revision";
/** Followed by the time it was kept: one row per unreadable document found at start. */
export const unreadableRowKeyPrefix = "application_state_unreadable_";

// Both rows in one statement, so the document and its revision never disagree.
const upsertStateRows =
  "INSERT INTO app_settings (key, value) VALUES ($1, $2), ($3, $4) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
const insertUnreadableRow = "INSERT INTO app_settings (key, value) VALUES ($1, $2)";
const selectStateRows = "SELECT key, value FROM app_settings WHERE key IN ($1, $2)";

const loadSqlBridgeClient = () => import("./sqlBridgeClient");

/** One mirror run: open the database, write both rows, close. Throws on any failure. */
export async function writeMirroredState(job: MirrorJob): Promise<void> {
  const client = await loadSqlBridgeClient();
  const db = await client.loadDatabase(databaseUrl);
  await client.executeStatement(db, upsertStateRows, [stateRowKey, job.text, revisionRowKey, String(job.revision)]);
  await client.closeDatabase();
}

/** Keeps an unreadable document in a row of its own, which no save writes over. Throws on any failure. */
export async function keepUnreadableStateInDatabase(text: string, at: Date): Promise<void> {
  const client = await loadSqlBridgeClient();
  const db = await client.loadDatabase(databaseUrl);
  await client.executeStatement(db, insertUnreadableRow, [unreadableRowKeyPrefix + at.toISOString(), text]);
  await client.closeDatabase();
}

export interface MirroredState {
  text: string;
  /** 0 when the database holds no revision (written before revisions existed). */
  revision: number;
}

/** The document the mirror holds, or undefined when it holds none. Throws when the database fails. */
export async function readMirroredState(): Promise<MirroredState | undefined> {
  const client = await loadSqlBridgeClient();
  const db = await client.loadDatabase(databaseUrl);
  const rows = await client.selectRows(db, selectStateRows, [stateRowKey, revisionRowKey]);
  await client.closeDatabase();
  const valueOf = (key: string) => rows.find((row) => row.key === key)?.value;
  const text = valueOf(stateRowKey);
  if (typeof text !== "string" || text === "") return undefined;
  return { text, revision: parseRevision(valueOf(revisionRowKey)) };
}

/** A stored revision number; anything that is not a non-negative whole number counts as 0. */
export function parseRevision(value: unknown): number {
  const revision = Number(value);
  return typeof value === "string" && /^\d+$/.test(value) && Number.isSafeInteger(revision) ? revision : 0;
}

let keepsFailingListener: (() => void) | undefined;

/** Where the shared mirror reports that it keeps failing while the text is held nowhere else. */
export function setMirrorFailureListener(listener: (() => void) | undefined): void {
  keepsFailingListener = listener;
}

const sharedQueue = createMirrorQueue({ write: writeMirroredState, onKeepsFailing: () => keepsFailingListener?.() });

/**
 * Hands a just-saved text to the database mirror. Resolves once it, or a newer text, is written;
 * failures go to the console and are retried, never thrown.
 */
export function mirrorStateToDatabase(text: string, revision: number, keptLocally = true): Promise<void> {
  return sharedQueue.submit({ text, revision, keptLocally });
}

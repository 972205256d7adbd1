import {
  adoptMirroredRows,
  guardMirroredRows,
  keepMirroredRowsAsideBeforeWriting,
  keepUnreadableStateInDatabase,
  latestMirrorOutcome,
  mirrorStateToDatabase,
  mirrorWritten,
  prepareMirrorRead,
  readMirroredState,
  setMirrorOutcomeListener,
} from "./databaseMirror";
import { hostBridge } from "./hostBridge";
import { databaseFailureMessage, otherWriterMessage } from "./persistenceMessages";
import { createSaveProblems, type SaveProblem } from "./saveProblem";
import { stateStorageKey } from "./stateDocument";
import { createStatePersistence, type Notify } from "./statePersistence";
import type { AppState, Reference } from "./types";

export { createDefaultAppState, defaultAppState, defaultSettings, stateStorageKey } from "./stateDocument";
export { stateRevisionKey, unreadableStateKeyPrefix, type Notify } from "./statePersistence";
export { storageFullChangeNotSavedMessage, storageFullKeptInDatabaseMessage } from "./persistenceMessages";
export type { SaveProblem } from "./saveProblem";

const problems = createSaveProblems();

const persistence = createStatePersistence({
  storage: {
    getItem: (key) => window.localStorage.getItem(key),
    setItem: (key, value) => window.localStorage.setItem(key, value),
  },
  insideHost: () => hostBridge() !== undefined,
  mirror: (text, revision, pieces, lengths) => void mirrorStateToDatabase(text, revision, pieces, lengths),
  readMirror: readMirroredState,
  guardMirror: guardMirroredRows,
  adoptMirror: adoptMirroredRows,
  keepInDatabase: keepUnreadableStateInDatabase,
  problems,
  keepMirrorAsideBeforeWriting: keepMirroredRowsAsideBeforeWriting,
});

// Inside the host the database copy is the one to trust: local storage may report a write that
// never reaches the disk.
setMirrorOutcomeListener({
  failed(error, stopped) {
    if (stopped) persistence.stop();
    problems.report("write", { message: stopped ? otherWriterMessage : databaseFailureMessage(error), stopped });
  },
  stored: () => problems.clear("write"),
});

/** Why the latest changes are not stored yet; undefined while they are. */
export function currentSaveProblem(): SaveProblem | undefined {
  return problems.current();
}

/** Calls `listener` whenever that changes; returns the clean-up that stops the listening. */
export function subscribeSaveProblem(listener: () => void): () => void {
  return problems.subscribe(listener);
}

/**
 * After the latest save was made (see `savesStored`): whether its document is stored, once that is
 * known. Inside the host, true once the database copy has it, false at its next failed write (a
 * retry that was waiting is made at once); outside it, whether local storage took it.
 */
export function latestChangesStored(): Promise<boolean> {
  if (!persistence.latestSaveMade()) return Promise.resolve(false);
  if (hostBridge() === undefined) return Promise.resolve(problems.current() === undefined);
  return latestMirrorOutcome();
}

/**
 * Inside the host, before the first render: makes ahead what the start-up check of the database
 * copy sends with its read, so that the read goes out while the first screen renders, not after.
 * Resolves once that is done; never rejects.
 */
export function prepareStartupCheck(): Promise<void> {
  if (hostBridge() === undefined) return Promise.resolve();
  let known: string | null = null;
  try {
    known = window.localStorage.getItem(stateStorageKey);
  } catch {
    // The load finds the same failure and deals with it.
  }
  return prepareMirrorRead(known);
}

/** Reads the state document from local storage once at start, normalised; never fails. */
export function loadAppState(): AppState {
  return persistence.load();
}

/**
 * Writes the whole document to local storage and, inside the host, hands it to the database
 * mirror; a first save of exactly the text start-up found in both writes nothing. Inside the host
 * a large document reaches local storage once saves pause (see `writeWaitingLocalCopy`). Never
 * throws: storage problems are reported through `notify` as toast texts.
 */
export function saveAppState(state: AppState, notify?: Notify): void {
  persistence.save(state, notify);
}

/** Writes to local storage at once a large document still waiting for saves to pause. */
export function writeWaitingLocalCopy(): void {
  persistence.writeWaitingLocalCopy();
}

/**
 * Resolves once every save made so far is stored in the database copy, once its mirror run has
 * written it (or a newer text); local storage's write is done when `saveAppState` returns, or for
 * a large document once `writeWaitingLocalCopy` has run.
 */
export function savesStored(): Promise<void> {
  // A document that could not be made is stored nowhere (the notice of it stays meanwhile).
  if (!persistence.latestSaveMade()) return new Promise(() => {});
  return mirrorWritten();
}

/** Does entries `from` to `to` of the next save's serialisation ahead; see `saveAppState`. */
export function prepareAppStateSave(references: readonly Reference[], from: number, to: number): void {
  persistence.prepareSave(references, from, to);
}

/**
 * Inside the host, call after `loadAppState` and before the first save. Resolves to the mirror's
 * document when it is newer than local storage's (or local storage had none readable), else to
 * undefined. Never rejects.
 */
export function recoverFromMirror(): Promise<AppState | undefined> {
  return persistence.recoverFromMirror();
}

/**
 * After `loadAppState` (and, inside the host, once `recoverFromMirror` has resolved): the toast
 * text telling the user that damaged stored data was kept aside, or empty when none was found.
 */
export function startupNotice(): string {
  return persistence.loadNotice();
}

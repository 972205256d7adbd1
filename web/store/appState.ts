import {
  adoptMirroredRows,
  keepMirroredRowsAsideBeforeWriting,
  keepUnreadableStateInDatabase,
  mirrorStateToDatabase,
  mirrorWritten,
  prepareMirrorRead,
  readMirroredState,
  setMirrorFailureListener,
} from "./databaseMirror";
import { hostBridge } from "./hostBridge";
import { stateStorageKey } from "./stateDocument";
import { createStatePersistence, type Notify } from "./statePersistence";
import type { AppState, Reference } from "./types";

export { createDefaultAppState, defaultAppState, defaultSettings, stateStorageKey } from "./stateDocument";
export { stateRevisionKey, unreadableStateKeyPrefix, type Notify } from "./statePersistence";
export {
  changesNotSavedAnywhereMessage,
  storageFullChangeNotSavedMessage,
  storageFullKeptInDatabaseMessage,
} from "./persistenceMessages";

const persistence = createStatePersistence({
  storage: {
    getItem: (key) => window.localStorage.getItem(key),
    setItem: (key, value) => window.localStorage.setItem(key, value),
  },
  insideHost: () => hostBridge() !== undefined,
  mirror: (text, revision, keptLocally, pieces, lengths) => void mirrorStateToDatabase(text, revision, keptLocally, pieces, lengths),
  readMirror: readMirroredState,
  adoptMirror: adoptMirroredRows,
  keepInDatabase: keepUnreadableStateInDatabase,
  onMirrorKeepsFailing: setMirrorFailureListener,
  keepMirrorAsideBeforeWriting: keepMirroredRowsAsideBeforeWriting,
});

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

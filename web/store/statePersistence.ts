import type { MirroredState } from "./databaseMirror";
import {
  changesNotSavedAnywhereMessage,
  storageFullChangeNotSavedMessage,
  storageFullKeptInDatabaseMessage,
} from "./persistenceMessages";
import { createDefaultAppState, parseStateDocument, stateStorageKey } from "./stateDocument";
import { createStateSerializer } from "./stateSerializer";
import type { AppState } from "./types";

export const stateRevisionKey = `${stateStorageKey}-revision`;
export const unreadableStateKeyPrefix = `${stateStorageKey}-unreadable-`;

export type Notify = (message: string) => void;

export interface StatePersistenceDeps {
  storage: Pick<Storage, "getItem" | "setItem">;
  insideHost: () => boolean;
  mirror: (text: string, revision: number, keptLocally: boolean) => void;
  readMirror: () => Promise<MirroredState | undefined>;
  /** Registers who hears that the mirror keeps failing. */
  onMirrorKeepsFailing: (listener: () => void) => void;
  now?: () => Date;
}

export interface StatePersistence {
  load(): AppState;
  save(state: AppState, notify?: Notify): void;
  recoverFromMirror(): Promise<AppState | undefined>;
}

function isQuotaExceeded(error: unknown): boolean {
  return error instanceof DOMException && (error.name === "QuotaExceededError" || error.code === 22);
}

export function createStatePersistence(deps: StatePersistenceDeps): StatePersistence {
  const now = deps.now ?? (() => new Date());
  const serialize = createStateSerializer();
  let revision = 0;
  let localDocumentReadable = false;
  let quotaToastShown = false;
  let latestNotify: Notify | undefined;
  let recovery: Promise<AppState | undefined> | undefined;

  deps.onMirrorKeepsFailing(() => latestNotify?.(changesNotSavedAnywhereMessage));

  function readStoredRevision(): number {
    const text = deps.storage.getItem(stateRevisionKey);
    return text !== null && /^\d+$/.test(text) && Number.isSafeInteger(Number(text)) ? Number(text) : 0;
  }

  // The shortest document local storage has refused for its size. A document at least as long
  // cannot fit either, so it is not copied into storage again just to be refused.
  let refusedLength = Infinity;
  let refusal: unknown;

  /** Writes the document, then its revision; the error when local storage refused either. */
  function writeLocal(text: string, textRevision: number): unknown {
    if (text.length >= refusedLength) return refusal;
    const refused = attemptWrite(stateStorageKey, text);
    if (isQuotaExceeded(refused)) {
      refusedLength = text.length;
      refusal = refused;
    }
    return refused ?? attemptWrite(stateRevisionKey, String(textRevision));
  }

  function attemptWrite(key: string, value: string): unknown {
    try {
      deps.storage.setItem(key, value);
      return undefined;
    } catch (error) {
      return error ?? new Error("local storage write failed");
    }
  }

  let keptAsideText: string | undefined;

  function keepAside(text: string): void {
    // A second load in the same run (a re-mounted root) must not copy a large text again.
    if (keptAsideText === text) return;
    keptAsideText = text;
    try {
      deps.storage.setItem(unreadableStateKeyPrefix + now().toISOString(), text);
    } catch (error) {
      console.error("読み込めなかった保存データを退避できませんでした", error);
    }
  }

  function reportLocalFailure(error: unknown, notify: Notify | undefined): void {
    console.error("ローカルストレージへの保存に失敗しました", error);
    if (!deps.insideHost()) {
      notify?.(storageFullChangeNotSavedMessage);
    } else if (isQuotaExceeded(error) && !quotaToastShown) {
      quotaToastShown = true;
      notify?.(storageFullKeptInDatabaseMessage);
    }
  }

  return {
    load() {
      revision = readStoredRevision();
      const text = deps.storage.getItem(stateStorageKey);
      localDocumentReadable = false;
      if (text === null) return createDefaultAppState();
      try {
        const state = parseStateDocument(text);
        localDocumentReadable = true;
        return state;
      } catch {
        keepAside(text);
        return createDefaultAppState();
      }
    },

    save(state, notify) {
      latestNotify = notify ?? latestNotify;
      const text = serialize(state);
      revision += 1;
      const failure = writeLocal(text, revision);
      if (failure !== undefined) reportLocalFailure(failure, notify);
      if (deps.insideHost()) deps.mirror(text, revision, failure === undefined);
    },

    recoverFromMirror() {
      // Once per run: a second caller (a re-mounted root) gets the same answer.
      recovery ??= recover();
      return recovery;
    },
  };

  async function recover(): Promise<AppState | undefined> {
    if (!deps.insideHost()) return undefined;
    let mirrored: MirroredState | undefined;
    try {
      mirrored = await deps.readMirror();
    } catch (error) {
      console.error("データベースの保存データを読めませんでした", error);
      return undefined;
    }
    if (!mirrored) return undefined;
    const localRevision = revision;
    // Later saves must outrank the mirror's row whichever copy is used.
    revision = Math.max(revision, mirrored.revision);
    if (localDocumentReadable && mirrored.revision <= localRevision) return undefined;
    let state: AppState;
    try {
      state = parseStateDocument(mirrored.text);
    } catch (error) {
      // A JSON parser's message may quote the document around the fault, settings included.
      console.error("データベースの保存データを読めませんでした", error instanceof SyntaxError ? error.name : error);
      return undefined;
    }
    if (writeLocal(mirrored.text, mirrored.revision) === undefined) localDocumentReadable = true;
    return state;
  }
}

import type { MirroredState } from "./databaseMirror";
import { pause } from "./pause";
import {
  documentNotMadeMessage,
  itemsLeftOutMessage,
  localStorageFailedMessage,
  mirrorUnreadKeptAsideMessage,
  storageFullChangeNotSavedMessage,
  storageFullKeptInDatabaseMessage,
  unreadableKeptAsideMessage,
  unreadableNotKeptMessage,
} from "./persistenceMessages";
import { createDefaultAppState, parseStateDocument, stateStorageKey, type LoadedDocument } from "./stateDocument";
import type { SaveProblems } from "./saveProblem";
import { createStateSerializer } from "./stateSerializer";
import { joinsTo } from "./textSplice";
import type { AppState, Reference } from "./types";

export const stateRevisionKey = `${stateStorageKey}-revision`;
export const unreadableStateKeyPrefix = `${stateStorageKey}-unreadable-`;

export type Notify = (message: string) => void;

// Inside the host, local storage takes a document this long (a few thousand entries) only once
// saves pause: each write of it holds the page for tens of milliseconds, which a keystroke in a
// memo must not wait for. The database copy, written at once, holds every change meanwhile.
export const deferredLocalLength = 1 << 20;
export const localWriteQuietMs = 1000;
// Typing without a pause still has local storage brought up to date this often.
export const localWriteLongestWaitMs = 5000;

export interface StatePersistenceDeps {
  storage: Pick<Storage, "getItem" | "setItem">;
  insideHost: () => boolean;
  /** `pieces` concatenate to `text`, and `lengths` are theirs; see SerializedState. */
  mirror: (text: string, revision: number, pieces: readonly string[], lengths: readonly number[]) => void;
  /** `known` (local storage's text) is not sent back when it is the mirror's; see readMirroredState. */
  readMirror: (known: string | null) => Promise<MirroredState | undefined>;
  /** The rows start-up read (undefined: none): the mirror writes nothing over another program's later rows. */
  guardMirror: (rows: MirroredState | undefined) => void;
  /** The mirror's rows as read hold `pieces` joined, so its next run need send only what changes. */
  adoptMirror: (pieces: readonly string[], rows: MirroredState, lengths: readonly number[]) => void;
  /** Stores an unreadable text beside the mirror's rows, under a key of its own; throws on failure. */
  keepInDatabase: (text: string, at: Date) => Promise<void>;
  /** Where a save that could not be made, and outside the host a failed write, are told. */
  problems: Pick<SaveProblems, "report" | "clear">;
  /**
   * Has the mirror's next run keep the document its rows hold aside, under a key of its own for
   * `at`, before writing over them; until a run has succeeded, every retry does so first.
   */
  keepMirrorAsideBeforeWriting: (at: Date) => void;
  now?: () => Date;
  wait?: (ms: number) => Promise<void>;
}

export interface StatePersistence {
  load(): AppState;
  save(state: AppState, notify?: Notify): void;
  /** Does entries `from` to `to` of a save's work ahead, so that a large save can be spread over tasks. */
  prepareSave(references: readonly Reference[], from: number, to: number): void;
  recoverFromMirror(): Promise<AppState | undefined>;
  /** Writes a document still waiting for local storage at once (the page is being left). */
  writeWaitingLocalCopy(): void;
  /** What the user is to be told about damaged stored data found so far; empty when none was. */
  loadNotice(): string;
  /**
   * Saves nothing more, in either copy (another program has written the library), and has the
   * next start take the database's document over local storage's.
   */
  stop(): void;
  /** Whether the latest save's document was made (a save that throws while being made was not). */
  latestSaveMade(): boolean;
}

// A save that could not be made is tried again, with the latest state, this long after.
export const saveRetryMs = 5000;

// A database busy with another program, or a host slow to start, answers a read a moment later.
export const mirrorReadRetryDelaysMs = [500, 2000];

function isQuotaExceeded(error: unknown): boolean {
  return error instanceof DOMException && (error.name === "QuotaExceededError" || error.code === 22);
}

export function createStatePersistence(deps: StatePersistenceDeps): StatePersistence {
  const now = deps.now ?? (() => new Date());
  const wait = deps.wait ?? pause;
  const serialize = createStateSerializer();
  let revision = 0;
  let localDocumentReadable = false;
  let localText: string | null = null;
  let quotaToastShown = false;
  let latestNotify: Notify | undefined;
  let recovery: Promise<AppState | undefined> | undefined;
  // The document as start-up found it in every copy (the mirror's rows with it, inside the host).
  // The first save only writes back, normalised, what was read; when that is this very text
  // nothing is written, which spares a large library a whole write at every start.
  let heldEverywhere: { text: string; rows?: MirroredState } | undefined;

  let stopped = false;
  let saveRetry: ReturnType<typeof setTimeout> | undefined;
  let latestMade = true;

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

  // Texts this run has already dealt with, and whether each was kept: a second load (a re-mounted
  // root) must not copy a large text again, yet must tell the same as the first.
  const keptAsideTexts = new Map<string, boolean>();
  // Unreadable texts local storage had no room for; the database takes them before the first save.
  let awaitingDatabase: string[] = [];
  // What the latest load found in local storage, and what the run's one mirror check found.
  const localFindings = noFindings();
  const mirrorFindings = noFindings();
  let mirrorReplacedLocal = false;
  let mirrorUnread = false;

  function keepAsideLocally(text: string): boolean {
    try {
      deps.storage.setItem(unreadableStateKeyPrefix + now().toISOString(), text);
      return true;
    } catch (error) {
      console.error("読み込めなかった保存データをローカルストレージに退避できませんでした", error);
      return false;
    }
  }

  async function keepAsideInDatabase(text: string): Promise<boolean> {
    try {
      await deps.keepInDatabase(text, now());
      return true;
    } catch (error) {
      console.error("読み込めなかった保存データをデータベースに退避できませんでした", error);
      return false;
    }
  }

  /** Local storage first, outside the host the only place; inside it the database takes what does not fit. */
  function keepLocalTextAside(text: string): void {
    localFindings.damaged = true;
    if (!keptAsideTexts.has(text)) {
      if (keepAsideLocally(text)) keptAsideTexts.set(text, true);
      else if (deps.insideHost()) {
        keptAsideTexts.set(text, true);
        awaitingDatabase.push(text);
      } else keptAsideTexts.set(text, false);
    }
    if (!keptAsideTexts.get(text)) localFindings.lost = true;
  }

  /** The database first, where there is room for a large library; local storage when it fails. */
  async function keepMirrorTextAside(text: string): Promise<void> {
    mirrorFindings.damaged = true;
    if (!keptAsideTexts.has(text)) {
      keptAsideTexts.set(text, (await keepAsideInDatabase(text)) || keepAsideLocally(text));
    }
    if (!keptAsideTexts.get(text)) mirrorFindings.lost = true;
  }

  async function keepAwaitingTextsAside(): Promise<void> {
    const texts = awaitingDatabase;
    awaitingDatabase = [];
    for (const text of texts) {
      if (await keepAsideInDatabase(text)) continue;
      keptAsideTexts.set(text, false);
      localFindings.lost = true;
    }
  }

  /** The text read as a document, or undefined when it cannot be read as one. */
  function readDocument(text: string, failureLogText: string): LoadedDocument | undefined {
    try {
      return parseStateDocument(text);
    } catch (error) {
      // A JSON parser's message may quote the document around the fault, settings included.
      console.error(failureLogText, error instanceof SyntaxError ? error.name : error);
      return undefined;
    }
  }

  // The newest document waiting for local storage, and since when one has been waiting.
  let waitingLocal: { text: string; revision: number; notify?: Notify; since: number; timer: ReturnType<typeof setTimeout> } | undefined;

  function dropWaitingLocal(): typeof waitingLocal {
    const waiting = waitingLocal;
    waitingLocal = undefined;
    if (waiting) clearTimeout(waiting.timer);
    return waiting;
  }

  function writeLocalCopy(text: string, textRevision: number, notify: Notify | undefined): unknown {
    const failure = writeLocal(text, textRevision);
    if (failure !== undefined) reportLocalFailure(failure, notify);
    // Outside the host local storage is the only copy.
    else if (!deps.insideHost()) deps.problems.clear("write");
    return failure;
  }

  /** The save's document, or undefined when making it threw (then reported and tried again later). */
  function serializeOrReport(state: AppState, notify: Notify | undefined): ReturnType<typeof serialize> | undefined {
    clearTimeout(saveRetry);
    try {
      const serialized = serialize(state);
      latestMade = true;
      deps.problems.clear("save");
      return serialized;
    } catch (error) {
      console.error("保存するデータを作れませんでした", error);
      latestMade = false;
      deps.problems.report("save", { message: documentNotMadeMessage, stopped: false });
      saveRetry = setTimeout(() => save(state, notify), saveRetryMs);
      return undefined;
    }
  }

  function save(state: AppState, notify?: Notify): void {
    if (stopped) return;
    latestNotify = notify ?? latestNotify;
    const serialized = serializeOrReport(state, notify);
    if (serialized === undefined) return;
    const { text, pieces, lengths } = serialized;
    const held = heldEverywhere;
    heldEverywhere = undefined;
    // Inside the host the mirror's rows must have been read and found to hold the same text.
    if (held !== undefined && (held.rows !== undefined || !deps.insideHost()) && joinsTo(pieces, held.text)) {
      if (held.rows) deps.adoptMirror(pieces, held.rows, lengths);
      return;
    }
    revision += 1;
    // A document as long as one refused before is refused at once, without a write.
    if (deps.insideHost() && text.length >= deferredLocalLength && text.length < refusedLength) {
      writeLocalOncePaused(text, revision, notify);
    } else {
      dropWaitingLocal();
      writeLocalCopy(text, revision, notify);
    }
    if (deps.insideHost()) deps.mirror(text, revision, pieces, lengths);
  }

  function writeWaitingLocalCopy(): void {
    const waiting = dropWaitingLocal();
    if (waiting) writeLocalCopy(waiting.text, waiting.revision, waiting.notify);
  }

  function writeLocalOncePaused(text: string, textRevision: number, notify: Notify | undefined): void {
    const since = dropWaitingLocal()?.since ?? Date.now();
    const wait = Math.max(0, Math.min(localWriteQuietMs, since + localWriteLongestWaitMs - Date.now()));
    waitingLocal = { text, revision: textRevision, notify, since, timer: setTimeout(writeWaitingLocalCopy, wait) };
  }

  // A refusal remembered from an earlier save is logged once, not again with every keystroke.
  let loggedFailure: unknown;

  function reportLocalFailure(error: unknown, notify: Notify | undefined): void {
    if (error !== loggedFailure) console.error("ローカルストレージへの保存に失敗しました", error);
    loggedFailure = error;
    if (!deps.insideHost()) {
      const message = isQuotaExceeded(error) ? storageFullChangeNotSavedMessage : localStorageFailedMessage;
      deps.problems.report("write", { message, stopped: false });
    } else if (isQuotaExceeded(error) && !quotaToastShown) {
      quotaToastShown = true;
      notify?.(storageFullKeptInDatabaseMessage);
    }
  }

  return {
    load() {
      // A second load (a re-mounted root) reads what the first run's saves wrote.
      writeWaitingLocalCopy();
      revision = readStoredRevision();
      localText = deps.storage.getItem(stateStorageKey);
      localDocumentReadable = false;
      heldEverywhere = undefined;
      Object.assign(localFindings, noFindings());
      if (localText === null) return createDefaultAppState();
      const loaded = readDocument(localText, "ローカルストレージの保存データを読めませんでした");
      if (loaded === undefined || loaded.leftOut > 0) keepLocalTextAside(localText);
      localFindings.leftOut = loaded?.leftOut ?? 0;
      if (loaded === undefined) return createDefaultAppState();
      localDocumentReadable = true;
      heldEverywhere = { text: localText };
      return loaded.state;
    },

    save,

    writeWaitingLocalCopy,

    stop() {
      stopped = true;
      clearTimeout(saveRetry);
      dropWaitingLocal();
      attemptWrite(stateRevisionKey, "0");
    },

    latestSaveMade: () => latestMade,

    prepareSave(references, from, to) {
      serialize.prepare(references, from, to);
    },

    recoverFromMirror() {
      // Once per run: a second caller (a re-mounted root) gets the same answer.
      recovery ??= recover();
      return recovery;
    },

    loadNotice() {
      const damage = damageNotice();
      return mirrorUnread ? [mirrorUnreadKeptAsideMessage, damage].filter(Boolean).join(" ") : damage;
    },
  };

  /** What the user is to be told about damaged stored data; empty when none was found. */
  function damageNotice(): string {
    if (!localFindings.damaged && !mirrorFindings.damaged) return "";
    if (localFindings.lost || mirrorFindings.lost) return unreadableNotKeptMessage;
    // The entries left out are those of the document that was loaded.
    const leftOut = mirrorReplacedLocal ? mirrorFindings.leftOut : localFindings.leftOut;
    return leftOut > 0 ? itemsLeftOutMessage(leftOut) : unreadableKeptAsideMessage;
  }

  async function recover(): Promise<AppState | undefined> {
    if (!deps.insideHost()) return undefined;
    const [read, mirrored] = await readMirrorRetrying();
    // Local storage may be older than the rows nobody could read (a library grown past its quota):
    // they are kept, not written over.
    if (!read) {
      mirrorUnread = true;
      deps.keepMirrorAsideBeforeWriting(now());
    }
    if (read) deps.guardMirror(mirrored);
    await keepAwaitingTextsAside();
    // Only the copies' agreement, found below, lets the first save write nothing.
    const local = localText;
    localText = null;
    heldEverywhere = undefined;
    if (!mirrored) return undefined;
    const localRevision = revision;
    // Later saves must outrank the mirror's row whichever copy is used.
    revision = Math.max(revision, mirrored.revision);
    const mirrorWins = !localDocumentReadable || mirrored.revision > localRevision;
    // A mirror that is not used is written over by the next save; it is read first only when it is
    // not the local text itself, so that a damaged copy is never lost unseen.
    if (!mirrorWins && mirrored.text === local) {
      heldEverywhere = { text: mirrored.text, rows: mirrored };
      return undefined;
    }
    const loaded = readDocument(mirrored.text, "データベースの保存データを読めませんでした");
    if (loaded === undefined || loaded.leftOut > 0) await keepMirrorTextAside(mirrored.text);
    if (!mirrorWins || loaded === undefined) return undefined;
    mirrorFindings.leftOut = loaded.leftOut;
    mirrorReplacedLocal = true;
    const localFailure = writeLocal(mirrored.text, mirrored.revision);
    if (localFailure === undefined) localDocumentReadable = true;
    // A text local storage has no room for is refused again by any save of it.
    if (localFailure === undefined || isQuotaExceeded(localFailure)) heldEverywhere = { text: mirrored.text, rows: mirrored };
    return loaded.state;
  }

  async function readMirrorRetrying(): Promise<[read: boolean, mirrored: MirroredState | undefined]> {
    for (let attempt = 0; ; attempt++) {
      try {
        return [true, await deps.readMirror(localText)];
      } catch (error) {
        console.error("データベースの保存データを読めませんでした", error);
      }
      if (attempt === mirrorReadRetryDelaysMs.length) return [false, undefined];
      await wait(mirrorReadRetryDelaysMs[attempt]);
    }
  }
}

interface LoadFindings {
  damaged: boolean;
  lost: boolean;
  leftOut: number;
}

function noFindings(): LoadFindings {
  return { damaged: false, lost: false, leftOut: 0 };
}

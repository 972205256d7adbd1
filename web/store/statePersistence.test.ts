import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MirroredState } from "./databaseMirror";
import {
  documentNotMadeMessage,
  itemsLeftOutMessage,
  mirrorUnreadKeptAsideMessage,
  storageFullChangeNotSavedMessage,
  storageFullKeptInDatabaseMessage,
  unreadableKeptAsideMessage,
  unreadableNotKeptMessage,
} from "./persistenceMessages";
import { createReference } from "./reference";
import { createSaveProblems } from "./saveProblem";
import { createDefaultAppState, stateStorageKey } from "./stateDocument";
import {
  createStatePersistence,
  deferredLocalLength,
  localWriteLongestWaitMs,
  localWriteQuietMs,
  mirrorReadRetryDelaysMs,
  saveRetryMs,
  stateRevisionKey,
  unreadableStateKeyPrefix,
} from "./statePersistence";
import type { AppState } from "./types";

/** Local storage with the web view's per-origin quota, counted in UTF-16 code units. */
class QuotaStorage {
  readonly items = new Map<string, string>();
  constructor(public quota = Infinity) {}
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    let used = key.length + value.length;
    for (const [k, v] of this.items) if (k !== key) used += k.length + v.length;
    if (used > this.quota) throw new DOMException("quota", "QuotaExceededError");
    this.items.set(key, value);
  }
}

/** The database row pair, as the mirror would leave it. */
class FakeMirror {
  row: MirroredState | undefined;
  failing = false;
  /** The rows' document copied aside before a write, by key time, as the writer is told to. */
  readonly unreadAside = new Map<string, string>();
  private keepAsideAt: string | undefined;
  write = vi.fn((text: string, revision: number) => {
    if (this.failing) return;
    if (this.keepAsideAt !== undefined && this.row) this.unreadAside.set(this.keepAsideAt, this.row.text);
    this.keepAsideAt = undefined;
    this.row = { text, revision };
  });
  keepAsideBeforeWriting = vi.fn((at: Date) => (this.keepAsideAt = at.toISOString()));
  /** Reads that fail before one succeeds. */
  readFailures = 0;
  read = vi.fn(async () => {
    if (this.readFailures-- > 0) throw new Error("database locked");
    return this.row;
  });
  /** The rows the mirror's writer was told to take as its own, as pieces joined. */
  adopted: Array<{ text: string; rows: MirroredState }> = [];
  guard = vi.fn();
  adopt = vi.fn((pieces: readonly string[], rows: MirroredState) => this.adopted.push({ text: pieces.join(""), rows }));
  /** Rows of texts kept aside, by key time. */
  readonly aside = new Map<string, string>();
  keepFails = false;
  keep = vi.fn(async (text: string, at: Date) => {
    if (this.keepFails) throw new Error("database locked");
    this.aside.set(at.toISOString(), text);
  });
}

function setUp(storage: QuotaStorage, mirror: FakeMirror, insideHost = true) {
  const waits: number[] = [];
  const problems = createSaveProblems();
  const persistence = createStatePersistence({
    storage,
    insideHost: () => insideHost,
    mirror: mirror.write,
    readMirror: mirror.read,
    guardMirror: mirror.guard,
    adoptMirror: mirror.adopt,
    keepInDatabase: mirror.keep,
    problems,
    keepMirrorAsideBeforeWriting: mirror.keepAsideBeforeWriting,
    now: () => new Date("2026-01-02T03:04:05.000Z"),
    wait: async (ms) => void waits.push(ms),
  });
  return { persistence, problems, waits };
}

function withEntries(count: number, memo = ""): AppState {
  const references = Array.from({ length: count }, (_, i) => ({ ...createReference(), id: `id-${i}`, title: `文献${i}`, memo }));
  return { ...createDefaultAppState(), references };
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => consoleError.mockRestore());

describe("loading and saving", () => {
  it("starts with the default document and writes it with revision 1", () => {
    const storage = new QuotaStorage();
    const { persistence } = setUp(storage, new FakeMirror(), false);
    const state = persistence.load();
    expect(state).toEqual(createDefaultAppState());
    persistence.save(state);
    expect(storage.getItem(stateStorageKey)).toBe(JSON.stringify(state));
    expect(storage.getItem(stateRevisionKey)).toBe("1");
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("numbers each save one above the stored revision and mirrors the very same text", () => {
    const storage = new QuotaStorage();
    storage.setItem(stateStorageKey, JSON.stringify(withEntries(1)));
    storage.setItem(stateRevisionKey, "41");
    const mirror = new FakeMirror();
    const { persistence } = setUp(storage, mirror);
    const state = persistence.load();
    persistence.save(state);
    persistence.save(withEntries(2));
    expect(storage.getItem(stateRevisionKey)).toBe("43");
    expect(mirror.write.mock.calls.map(([, revision]) => revision)).toEqual([42, 43]);
    expect(mirror.row?.text).toBe(storage.getItem(stateStorageKey));
  });

  it("keeps an unreadable stored text aside before the first save replaces it", () => {
    const storage = new QuotaStorage();
    storage.setItem(stateStorageKey, '{"references":[nul');
    let clock = 0;
    const persistence = createStatePersistence({
      storage,
      insideHost: () => false,
      mirror: () => {},
      readMirror: async () => undefined,
      adoptMirror: () => {},
      keepInDatabase: async () => {},
      guardMirror: () => {},
      problems: { report: () => {}, clear: () => {} },
      keepMirrorAsideBeforeWriting: () => {},
      now: () => new Date(Date.UTC(2026, 0, 2, 3, 4, 5, clock++)),
    });
    persistence.load();
    persistence.save(persistence.load());
    const asideKeys = [...storage.items.keys()].filter((key) => key.startsWith(unreadableStateKeyPrefix));
    expect(asideKeys).toEqual([`${unreadableStateKeyPrefix}2026-01-02T03:04:05.000Z`]);
    expect(storage.getItem(asideKeys[0])).toBe('{"references":[nul');
    expect(JSON.parse(storage.getItem(stateStorageKey)!)).toEqual(createDefaultAppState());
  });
});

describe("when local storage is full", () => {
  it("inside the host, mirrors every change and says so once", () => {
    const storage = new QuotaStorage(20000);
    const mirror = new FakeMirror();
    const notify = vi.fn();
    const { persistence } = setUp(storage, mirror);
    persistence.save(persistence.load(), notify);
    const small = storage.getItem(stateStorageKey);
    persistence.save(withEntries(200), notify);
    persistence.save(withEntries(201), notify);
    expect(notify.mock.calls).toEqual([[storageFullKeptInDatabaseMessage]]);
    expect(storage.getItem(stateStorageKey)).toBe(small);
    expect(storage.getItem(stateRevisionKey)).toBe("1");
    expect(mirror.write.mock.calls.map(([, revision]) => revision)).toEqual([1, 2, 3]);
    expect(JSON.parse(mirror.row!.text).references).toHaveLength(201);
  });

  it("outside the host, keeps a notice up until a change is saved", () => {
    const storage = new QuotaStorage(20000);
    const mirror = new FakeMirror();
    const notify = vi.fn();
    const { persistence, problems } = setUp(storage, mirror, false);
    persistence.load();
    persistence.save(withEntries(200), notify);
    persistence.save(withEntries(201), notify);
    expect(problems.current()).toEqual({ message: storageFullChangeNotSavedMessage, stopped: false });
    expect(notify).not.toHaveBeenCalled();
    expect(mirror.write).not.toHaveBeenCalled();
    persistence.save(withEntries(3), notify);
    expect(problems.current()).toBeUndefined();
    expect(JSON.parse(storage.getItem(stateStorageKey)!).references).toHaveLength(3);
  });

  it("keeps every change across a restart, through the mirror", () => {
    const storage = new QuotaStorage(20000);
    const mirror = new FakeMirror();
    const first = setUp(storage, mirror).persistence;
    first.save(first.load());
    let state = withEntries(150);
    for (let i = 0; i < 5; i++) {
      state = { ...state, references: [{ ...createReference(), id: `new-${i}` }, ...state.references] };
      first.save(state);
    }
    const restarted = setUp(storage, mirror).persistence;
    restarted.load();
    return restarted.recoverFromMirror().then((recovered) => {
      expect(recovered?.references.map((r) => r.id).slice(0, 5)).toEqual(["new-4", "new-3", "new-2", "new-1", "new-0"]);
      expect(recovered?.references).toHaveLength(155);
    });
  });

  it("does not hand local storage a document as long as one it refused, until the document shrinks", () => {
    const storage = new QuotaStorage(20000);
    const documentWrites = vi.spyOn(storage, "setItem");
    const mirror = new FakeMirror();
    const notify = vi.fn();
    const { persistence } = setUp(storage, mirror);
    persistence.load();
    persistence.save(withEntries(200), notify);
    persistence.save(withEntries(200, "長くなったメモ"), notify);
    persistence.save(withEntries(201, "長くなったメモ"), notify);
    const triedKeys = () => documentWrites.mock.calls.map(([key]) => key).filter((key) => key === stateStorageKey);
    expect(triedKeys()).toHaveLength(1);
    expect(mirror.write.mock.calls.map(([, revision]) => revision)).toEqual([1, 2, 3]);
    expect(JSON.parse(mirror.row!.text).references).toHaveLength(201);
    expect(notify.mock.calls).toEqual([[storageFullKeptInDatabaseMessage]]);
    const loggedFailures = () => consoleError.mock.calls.filter(([text]: unknown[]) => text === "ローカルストレージへの保存に失敗しました");
    expect(loggedFailures()).toHaveLength(1);
    persistence.save(withEntries(199), notify);
    expect(triedKeys()).toHaveLength(2);
    expect(loggedFailures()).toHaveLength(2);
    persistence.save(withEntries(5), notify);
    expect(JSON.parse(storage.getItem(stateStorageKey)!).references).toHaveLength(5);
    expect(storage.getItem(stateRevisionKey)).toBe("5");
    expect(mirror.write.mock.calls.at(-1)?.[1]).toBe(5);
  });

});

describe("a save whose document cannot be made", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  // A value the loader would never let through; a later change may still bring one.
  const unsavable = (): AppState => {
    const state = withEntries(1);
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    return { ...state, settings: { ...state.settings, cyclic } };
  };

  it("is told, writes neither copy, is tried again, and the notice goes once a save is made", () => {
    const storage = new QuotaStorage();
    const mirror = new FakeMirror();
    const { persistence, problems } = setUp(storage, mirror);
    persistence.save(persistence.load());
    const stored = storage.getItem(stateStorageKey);
    const serialize = vi.spyOn(JSON, "stringify");
    persistence.save(unsavable());
    expect(problems.current()).toEqual({ message: documentNotMadeMessage, stopped: false });
    expect(persistence.latestSaveMade()).toBe(false);
    expect(storage.getItem(stateStorageKey)).toBe(stored);
    expect(mirror.write).toHaveBeenCalledTimes(1);
    const tries = serialize.mock.calls.length;
    vi.advanceTimersByTime(saveRetryMs);
    expect(serialize.mock.calls.length).toBeGreaterThan(tries);
    serialize.mockRestore();
    persistence.save(withEntries(2));
    expect(problems.current()).toBeUndefined();
    expect(JSON.parse(storage.getItem(stateStorageKey)!).references).toHaveLength(2);
    expect(mirror.write).toHaveBeenCalledTimes(2);
  });
});

describe("once another program has written the library", () => {
  it("saves nothing more, and has the next start take the database's document", async () => {
    const storage = new QuotaStorage();
    const mirror = new FakeMirror();
    const { persistence } = setUp(storage, mirror);
    persistence.save(persistence.load());
    persistence.save(withEntries(2));
    persistence.stop();
    persistence.save(withEntries(3));
    expect(mirror.write).toHaveBeenCalledTimes(2);
    expect(JSON.parse(storage.getItem(stateStorageKey)!).references).toHaveLength(2);
    mirror.row = { text: JSON.stringify(withEntries(7)), revision: 1 };
    const restarted = setUp(storage, mirror).persistence;
    restarted.load();
    expect((await restarted.recoverFromMirror())?.references).toHaveLength(7);
  });
});

describe("a document of a few thousand entries, inside the host", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  // Two entries whose memos make the document as long as a few thousand ordinary ones.
  const large = (memo: string) => withEntries(2, memo + "メ".repeat(deferredLocalLength / 2));
  const localMemo = (storage: QuotaStorage) => JSON.parse(storage.getItem(stateStorageKey)!).references[0].memo.slice(0, 2);

  it("reaches local storage once saves pause, while the mirror takes each at once", () => {
    const storage = new QuotaStorage();
    const mirror = new FakeMirror();
    const { persistence } = setUp(storage, mirror);
    persistence.load();
    for (const memo of ["あ1", "あ2", "あ3"]) {
      persistence.save(large(memo));
      vi.advanceTimersByTime(localWriteQuietMs - 1);
    }
    expect(storage.getItem(stateStorageKey)).toBeNull();
    expect(mirror.write.mock.calls.map(([, revision]) => revision)).toEqual([1, 2, 3]);
    vi.advanceTimersByTime(1);
    expect(localMemo(storage)).toBe("あ3");
    expect(storage.getItem(stateRevisionKey)).toBe("3");
    expect(storage.getItem(stateStorageKey)).toBe(mirror.row!.text);
  });

  it("is written while saves never pause, within the longest wait", () => {
    const storage = new QuotaStorage();
    const { persistence } = setUp(storage, new FakeMirror());
    persistence.load();
    const step = localWriteQuietMs / 2;
    for (let at = 0; at <= localWriteLongestWaitMs; at += step) {
      persistence.save(large(`${at}`.slice(0, 2)));
      vi.advanceTimersByTime(step);
    }
    expect(storage.getItem(stateStorageKey)).not.toBeNull();
    expect(Number(storage.getItem(stateRevisionKey))).toBeGreaterThanOrEqual(localWriteLongestWaitMs / step);
  });

  it("is written at once when asked, and never over a later, shorter document written at once", () => {
    const storage = new QuotaStorage();
    const { persistence } = setUp(storage, new FakeMirror());
    persistence.load();
    persistence.save(large("い1"));
    persistence.writeWaitingLocalCopy();
    expect(localMemo(storage)).toBe("い1");
    persistence.save(large("い2"));
    persistence.save(withEntries(3, "短い"));
    vi.advanceTimersByTime(localWriteLongestWaitMs);
    expect(localMemo(storage)).toBe("短い");
    expect(storage.getItem(stateRevisionKey)).toBe("3");
  });

  it("is written at once outside the host, where local storage is the only copy", () => {
    const storage = new QuotaStorage();
    const { persistence } = setUp(storage, new FakeMirror(), false);
    persistence.load();
    persistence.save(large("う1"));
    expect(localMemo(storage)).toBe("う1");
  });

  it("that local storage refuses once saves pause is reported then, and not handed to it again", () => {
    const storage = new QuotaStorage(deferredLocalLength);
    const documentWrites = vi.spyOn(storage, "setItem");
    const mirror = new FakeMirror();
    const notify = vi.fn();
    const { persistence } = setUp(storage, mirror);
    persistence.load();
    persistence.save(large("え1"), notify);
    expect(notify).not.toHaveBeenCalled();
    vi.advanceTimersByTime(localWriteQuietMs);
    expect(notify.mock.calls).toEqual([[storageFullKeptInDatabaseMessage]]);
    persistence.save(large("え2"), notify);
    vi.advanceTimersByTime(localWriteLongestWaitMs);
    expect(documentWrites).toHaveBeenCalledTimes(1);
    expect(mirror.write.mock.calls.at(-1)?.[1]).toBe(2);
  });
});

describe("recoverFromMirror", () => {
  async function restartWith(local: { text?: string; revision?: string }, row: MirroredState | undefined, quota = Infinity) {
    const storage = new QuotaStorage(quota);
    if (local.text !== undefined) storage.setItem(stateStorageKey, local.text);
    if (local.revision !== undefined) storage.setItem(stateRevisionKey, local.revision);
    const mirror = new FakeMirror();
    mirror.row = row;
    const { persistence } = setUp(storage, mirror);
    const loaded = persistence.load();
    const recovered = await persistence.recoverFromMirror();
    return { storage, mirror, persistence, loaded, recovered };
  }
  const localText = JSON.stringify(withEntries(1));
  const mirrorText = JSON.stringify(withEntries(3));

  it.each<[string, { text?: string; revision?: string }, MirroredState | undefined, boolean]>([
    ["a newer mirror wins", { text: localText, revision: "5" }, { text: mirrorText, revision: 6 }, true],
    ["an older mirror does not", { text: localText, revision: "5" }, { text: mirrorText, revision: 4 }, false],
    ["an equal mirror does not", { text: localText, revision: "5" }, { text: mirrorText, revision: 5 }, false],
    ["a mirror wins when local storage holds nothing", {}, { text: mirrorText, revision: 0 }, true],
    ["a mirror wins over an unreadable local text", { text: "{", revision: "9" }, { text: mirrorText, revision: 2 }, true],
    ["an empty mirror leaves local storage", { text: localText, revision: "0" }, undefined, false],
  ])("%s", async (_, local, row, mirrorWins) => {
    const { recovered, storage } = await restartWith(local, row);
    if (mirrorWins) {
      expect(recovered?.references).toHaveLength(3);
      expect(storage.getItem(stateStorageKey)).toBe(mirrorText);
      expect(storage.getItem(stateRevisionKey)).toBe(String(row!.revision));
    } else {
      expect(recovered).toBeUndefined();
      expect(storage.getItem(stateStorageKey)).toBe(local.text);
    }
  });

  it("numbers later saves above both copies", async () => {
    const older = await restartWith({ text: localText, revision: "5" }, { text: mirrorText, revision: 8 });
    older.persistence.save(withEntries(4));
    expect(older.storage.getItem(stateRevisionKey)).toBe("9");
    const newer = await restartWith({ text: localText, revision: "5" }, { text: mirrorText, revision: 2 });
    newer.persistence.save(withEntries(4));
    expect(newer.storage.getItem(stateRevisionKey)).toBe("6");
  });

  describe("the first save, which writes back what start-up read", () => {
    const rows = (text: string, revision: number): MirroredState => ({ text, revision, writer: "earlier-run" });
    // Stored by an older version: normalising it adds the fields it lacks.
    const unnormalised = JSON.stringify({ references: [{ id: "k", title: "古い形" }], templates: [], settings: {} });

    it.each<[string, { text?: string; revision?: string }, MirroredState | undefined, number, "adopted" | "written"]>([
      ["the newer mirror's text, now in local storage too", { text: localText, revision: "5" }, rows(mirrorText, 6), Infinity, "adopted"],
      ["the same text in both copies", { text: localText, revision: "7" }, rows(localText, 7), Infinity, "adopted"],
      ["the same text, the mirror a revision behind", { text: localText, revision: "7" }, rows(localText, 6), Infinity, "adopted"],
      ["the mirror's text that local storage has no room for", { text: localText, revision: "5" }, rows(mirrorText, 6), localText.length + 100, "adopted"],
      ["the local text over an older, different mirror", { text: localText, revision: "7" }, rows(mirrorText, 6), Infinity, "written"],
      ["the local text when the mirror holds none", { text: localText, revision: "7" }, undefined, Infinity, "written"],
      ["a text that normalising changed", {}, rows(unnormalised, 3), Infinity, "written"],
    ])("%s: %s", async (_, local, row, quota, outcome) => {
      const { storage, mirror, persistence, loaded, recovered } = await restartWith(local, row, quota);
      const state = recovered ?? loaded;
      // Local storage's text goes with the read, so that the same text is not sent back.
      expect(mirror.read).toHaveBeenCalledWith(local.text ?? null);
      const storedBefore = [storage.getItem(stateStorageKey), storage.getItem(stateRevisionKey)];
      persistence.save(state);
      const expectedText = JSON.stringify(state);
      if (outcome === "adopted") {
        expect(mirror.write).not.toHaveBeenCalled();
        expect([storage.getItem(stateStorageKey), storage.getItem(stateRevisionKey)]).toEqual(storedBefore);
        expect(mirror.adopted).toEqual([{ text: expectedText, rows: row }]);
      } else {
        expect(mirror.adopt).not.toHaveBeenCalled();
        expect(mirror.row?.text).toBe(expectedText);
      }
      // A change is then saved as ever, numbered above both copies.
      const changed = { ...state, settings: { ...state.settings, ocrThreshold: 99 } };
      persistence.save(changed);
      expect(mirror.row?.text).toBe(JSON.stringify(changed));
      expect(mirror.row?.revision).toBe(Math.max(Number(local.revision ?? 0), row?.revision ?? 0) + (outcome === "adopted" ? 1 : 2));
    });

    it("writes when a change comes before the first save, and outside the host only skips local storage's own text", async () => {
      const inside = await restartWith({ text: localText, revision: "7" }, rows(localText, 7));
      const two = withEntries(2);
      inside.persistence.save(two);
      expect(inside.mirror.row).toMatchObject({ text: JSON.stringify(two), revision: 8 });
      expect(inside.mirror.adopt).not.toHaveBeenCalled();

      const storage = new QuotaStorage();
      storage.setItem(stateStorageKey, localText);
      storage.setItem(stateRevisionKey, "3");
      const setItem = vi.spyOn(storage, "setItem");
      const { persistence } = setUp(storage, new FakeMirror(), false);
      persistence.save(persistence.load());
      expect(setItem).not.toHaveBeenCalled();
      persistence.save(withEntries(2));
      expect(storage.getItem(stateRevisionKey)).toBe("4");
    });
  });

  it("normalises the mirror's document exactly as a load", async () => {
    const raw = JSON.stringify({ references: [{ id: "demo-1" }, { id: "k" }], settings: { ocrMode: "auto" } });
    const { recovered } = await restartWith({}, { text: raw, revision: 1 });
    expect(recovered?.references.map((reference) => [reference.id, reference.title, reference.tags])).toEqual([["k", "", []]]);
    expect(recovered?.settings.ocrMode).toBe("auto");
    expect(recovered?.templates).toHaveLength(5);
  });

  it("keeps local storage when the mirror holds an unreadable text", async () => {
    const broken = await restartWith({ text: localText, revision: "1" }, { text: "{", revision: 9 });
    expect(broken.recovered).toBeUndefined();
    expect(broken.mirror.keepAsideBeforeWriting).not.toHaveBeenCalled();
  });

  describe("a mirror that cannot be read at first", () => {
    // Local storage a revision behind, as when the library outgrew its quota.
    function restartReading(failures: number) {
      const storage = new QuotaStorage();
      storage.setItem(stateStorageKey, localText);
      storage.setItem(stateRevisionKey, "5");
      const mirror = new FakeMirror();
      mirror.row = { text: mirrorText, revision: 9 };
      mirror.readFailures = failures;
      const { persistence, waits } = setUp(storage, mirror);
      const loaded = persistence.load();
      return { persistence, mirror, waits, loaded };
    }

    it("is read again after a moment, and its newer document wins", async () => {
      const { persistence, mirror, waits } = restartReading(2);
      const recovered = await persistence.recoverFromMirror();
      expect(recovered?.references).toHaveLength(3);
      expect(mirror.read).toHaveBeenCalledTimes(3);
      expect(waits).toEqual(mirrorReadRetryDelaysMs);
      expect(mirror.keepAsideBeforeWriting).not.toHaveBeenCalled();
      expect(persistence.loadNotice()).toBe("");
    });

    it("when it never answers, opens local storage's document and keeps the rows aside before writing over them", async () => {
      const { persistence, mirror, loaded } = restartReading(Infinity);
      await expect(persistence.recoverFromMirror()).resolves.toBeUndefined();
      expect(mirror.read).toHaveBeenCalledTimes(mirrorReadRetryDelaysMs.length + 1);
      expect(persistence.loadNotice()).toBe(mirrorUnreadKeptAsideMessage);
      persistence.save(loaded);
      expect(mirror.unreadAside).toEqual(new Map([["2026-01-02T03:04:05.000Z", mirrorText]]));
      expect(mirror.row).toEqual({ text: localText, revision: 6 });
    });

    it("tells of a damaged local copy too", async () => {
      const storage = new QuotaStorage();
      storage.setItem(stateStorageKey, "{");
      const mirror = new FakeMirror();
      mirror.readFailures = Infinity;
      const { persistence } = setUp(storage, mirror);
      persistence.load();
      await persistence.recoverFromMirror();
      expect(persistence.loadNotice()).toBe(`${mirrorUnreadKeptAsideMessage} ${unreadableKeptAsideMessage}`);
    });
  });

  it("does not touch the database outside the host", async () => {
    const mirror = new FakeMirror();
    const { persistence } = setUp(new QuotaStorage(), mirror, false);
    persistence.load();
    await expect(persistence.recoverFromMirror()).resolves.toBeUndefined();
    expect(mirror.read).not.toHaveBeenCalled();
  });

  it("still returns the mirror's document when it does not fit into local storage", async () => {
    const storage = new QuotaStorage(5000);
    const mirror = new FakeMirror();
    mirror.row = { text: JSON.stringify(withEntries(100)), revision: 3 };
    const { persistence } = setUp(storage, mirror);
    persistence.load();
    const recovered = await persistence.recoverFromMirror();
    expect(recovered?.references).toHaveLength(100);
    expect(storage.getItem(stateStorageKey)).toBeNull();
  });
});

it("recovers once per run, giving a second caller the same document", async () => {
  const storage = new QuotaStorage();
  storage.setItem(stateStorageKey, JSON.stringify(withEntries(1)));
  storage.setItem(stateRevisionKey, "2");
  const mirror = new FakeMirror();
  mirror.row = { text: JSON.stringify(withEntries(4)), revision: 3 };
  const { persistence } = setUp(storage, mirror);
  persistence.load();
  const first = await persistence.recoverFromMirror();
  const second = await persistence.recoverFromMirror();
  expect(second).toBe(first);
  expect(second?.references).toHaveLength(4);
  expect(mirror.read).toHaveBeenCalledTimes(1);
});

describe("damaged stored data at start", () => {
  const readable = JSON.stringify(withEntries(2));
  const withNull = JSON.stringify({ ...withEntries(2), references: [{ ...createReference(), id: "kept" }, null] });
  const notJson = '{"references":[{"id":"a"';

  interface Start {
    local?: string;
    localRevision?: string;
    row?: MirroredState;
    /** Local storage refuses every further write. */
    localFull?: boolean;
    databaseRefuses?: boolean;
    insideHost?: boolean;
  }
  interface Outcome {
    ids: string[];
    keptLocally: string[];
    keptInDatabase: string[];
    notice: string;
  }

  async function start({ local, localRevision = "1", row, localFull, databaseRefuses, insideHost = true }: Start) {
    const storage = new QuotaStorage();
    if (local !== undefined) {
      storage.items.set(stateStorageKey, local);
      storage.items.set(stateRevisionKey, localRevision);
    }
    if (localFull) storage.quota = 0;
    const mirror = new FakeMirror();
    mirror.row = row;
    mirror.keepFails = databaseRefuses ?? false;
    const { persistence } = setUp(storage, mirror, insideHost);
    const loaded = persistence.load();
    const state = (await persistence.recoverFromMirror()) ?? loaded;
    const keptLocally = [...storage.items].filter(([key]) => key.startsWith(unreadableStateKeyPrefix)).map(([, text]) => text);
    return { storage, mirror, persistence, state, keptLocally, keptInDatabase: [...mirror.aside.values()] };
  }

  it.each<[string, Start, Outcome]>([
    [
      "an empty local storage and a database copy that is not JSON",
      { row: { text: notJson, revision: 3 } },
      { ids: [], keptLocally: [], keptInDatabase: [notJson], notice: unreadableKeptAsideMessage },
    ],
    [
      "one entry that is null in both copies",
      { local: withNull, row: { text: withNull, revision: 1 } },
      { ids: ["kept"], keptLocally: [withNull], keptInDatabase: [], notice: itemsLeftOutMessage(1) },
    ],
    [
      "both copies damaged, each differently",
      { local: "{", row: { text: notJson, revision: 1 } },
      { ids: [], keptLocally: ["{"], keptInDatabase: [notJson], notice: unreadableKeptAsideMessage },
    ],
    [
      "a newer database copy with an entry that is null",
      { local: readable, row: { text: withNull, revision: 2 } },
      { ids: ["kept"], keptLocally: [], keptInDatabase: [withNull], notice: itemsLeftOutMessage(1) },
    ],
    [
      "an older database copy that is not JSON, which the next save replaces",
      { local: readable, localRevision: "5", row: { text: notJson, revision: 4 } },
      { ids: ["id-0", "id-1"], keptLocally: [], keptInDatabase: [notJson], notice: unreadableKeptAsideMessage },
    ],
    [
      "an unreadable local text with no room left beside it",
      { local: "{", localFull: true, row: { text: readable, revision: 1 } },
      { ids: ["id-0", "id-1"], keptLocally: [], keptInDatabase: ["{"], notice: unreadableKeptAsideMessage },
    ],
    [
      "a database that refuses the copy, kept in local storage instead",
      { row: { text: notJson, revision: 1 }, databaseRefuses: true },
      { ids: [], keptLocally: [notJson], keptInDatabase: [], notice: unreadableKeptAsideMessage },
    ],
    [
      "no room anywhere",
      { local: "{", localFull: true, databaseRefuses: true },
      { ids: [], keptLocally: [], keptInDatabase: [], notice: unreadableNotKeptMessage },
    ],
    [
      "outside the host, an entry that is null",
      { local: withNull, insideHost: false },
      { ids: ["kept"], keptLocally: [withNull], keptInDatabase: [], notice: itemsLeftOutMessage(1) },
    ],
    [
      "outside the host, no room beside an unreadable text",
      { local: "{", localFull: true, insideHost: false },
      { ids: [], keptLocally: [], keptInDatabase: [], notice: unreadableNotKeptMessage },
    ],
    [
      "sound copies",
      { local: readable, row: { text: JSON.stringify(withEntries(3)), revision: 1 } },
      { ids: ["id-0", "id-1"], keptLocally: [], keptInDatabase: [], notice: "" },
    ],
  ])("%s", async (_, given, expected) => {
    const { state, keptLocally, keptInDatabase, persistence } = await start(given);
    expect({
      ids: state.references.map((reference) => reference.id),
      keptLocally,
      keptInDatabase,
      notice: persistence.loadNotice(),
    }).toEqual(expected);
  });

  it("keeps the damaged copy before the first save writes over it", async () => {
    const { persistence, state, mirror } = await start({ row: { text: notJson, revision: 3 } });
    persistence.save(state);
    expect([...mirror.aside.values()]).toEqual([notJson]);
    expect(JSON.parse(mirror.row!.text)).toEqual(createDefaultAppState());
    expect(mirror.row!.revision).toBe(4);
  });

  it.each<[string, number, string[], string]>([
    ["kept", Infinity, [withNull], itemsLeftOutMessage(1)],
    ["not kept for want of room", 0, [], unreadableNotKeptMessage],
  ])("tells the same however often the root loads: %s", (_, quota, kept, notice) => {
    const storage = new QuotaStorage(quota);
    storage.items.set(stateStorageKey, withNull);
    const { persistence } = setUp(storage, new FakeMirror(), false);
    persistence.load();
    persistence.load();
    expect([...storage.items].filter(([key]) => key.startsWith(unreadableStateKeyPrefix)).map(([, text]) => text)).toEqual(kept);
    expect(persistence.loadNotice()).toBe(notice);
  });
});

import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDefaultAppState } from "../store/appState";
import { loadLatestAutoBackup } from "../store/fileStore";
import type { AppState } from "../store/types";
import { createAutoBackupQueue, scheduleAutoBackup, type AutoBackupSteps } from "./autoBackup";
import type { BuiltBackup } from "./buildArchive";
import { sampleReference } from "./testing/fixtures";
import { entryText, externalToolTimeoutMs, readZipWithPython } from "./testing/zipTools";

function stateWith(title: string, autoBackup = true): AppState {
  const state = createDefaultAppState();
  state.references = [sampleReference({ title })];
  state.settings = { ...state.settings, autoBackup };
  return state;
}

interface Deferred {
  resolve(): void;
  reject(error: unknown): void;
}

/** Steps that record each call; `build` finishes only when the test says so, if asked to hold. */
function recordingSteps(options: { holdBuilds?: boolean } = {}) {
  const log: string[] = [];
  const pendingBuilds: Deferred[] = [];
  let building = 0;
  let maxBuilding = 0;
  const steps: AutoBackupSteps = {
    build: vi.fn(async (state: AppState) => {
      log.push(`build ${state.references[0].title}`);
      building += 1;
      maxBuilding = Math.max(maxBuilding, building);
      if (options.holdBuilds) await new Promise<void>((resolve, reject) => pendingBuilds.push({ resolve, reject }));
      building -= 1;
      return { zip: new Blob([state.references[0].title]), parts: [] };
    }),
    save: vi.fn(async ({ zip }: BuiltBackup) => void log.push(`save ${await zip.text()}`)),
    writeToFolder: vi.fn(async (zip: Blob) => {
      log.push(`write ${await zip.text()}`);
      return true;
    }),
    recordFolderWrite: vi.fn(async () => {}),
    reportFailure: vi.fn(),
  };
  return { steps, log, pendingBuilds, maxBuilding: () => maxBuilding };
}

/** Runs the effect the way React does: the previous clean-up first, then the new schedule. */
function effectRunner(queue: ReturnType<typeof createAutoBackupQueue>) {
  let cleanUp = () => {};
  return (state: AppState) => {
    cleanUp();
    cleanUp = scheduleAutoBackup(state, queue);
  };
}

async function settle(): Promise<void> {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
afterEach(() => vi.useRealTimers());

describe("scheduling", () => {
  it("runs once 1800 ms after start even without a change", async () => {
    const { steps, log } = recordingSteps();
    effectRunner(createAutoBackupQueue(steps))(stateWith("起動時"));
    await vi.advanceTimersByTimeAsync(1799);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(log).toEqual(["build 起動時", "save 起動時", "write 起動時"]);
    await vi.advanceTimersByTimeAsync(10000);
    expect(steps.build).toHaveBeenCalledTimes(1);
  });

  it("makes one run, 1800 ms after the last of three changes 1 s apart, with the last state", async () => {
    const { steps, log } = recordingSteps();
    const change = effectRunner(createAutoBackupQueue(steps));
    change(stateWith("一"));
    await vi.advanceTimersByTimeAsync(1000);
    change(stateWith("二"));
    await vi.advanceTimersByTimeAsync(1000);
    change(stateWith("三"));
    await vi.advanceTimersByTimeAsync(1799);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(log).toEqual(["build 三", "save 三", "write 三"]);
  });

  it("cancels a waiting run when automatic backup is turned off, and never runs while off", async () => {
    const { steps } = recordingSteps();
    const change = effectRunner(createAutoBackupQueue(steps));
    change(stateWith("オン"));
    await vi.advanceTimersByTimeAsync(1000);
    change(stateWith("オフ", false));
    await vi.advanceTimersByTimeAsync(60000);
    expect(steps.build).not.toHaveBeenCalled();
  });
});

describe("serialised runs", () => {
  it("never builds two archives at once and ends with a backup of the newest state", async () => {
    const { steps, log, pendingBuilds, maxBuilding } = recordingSteps({ holdBuilds: true });
    const change = effectRunner(createAutoBackupQueue(steps));
    change(stateWith("一"));
    await vi.advanceTimersByTimeAsync(1800);
    expect(log).toEqual(["build 一"]);

    // Two more changes whose waits end while the first build is still running.
    change(stateWith("二"));
    await vi.advanceTimersByTimeAsync(1800);
    change(stateWith("三"));
    await vi.advanceTimersByTimeAsync(1800);
    expect(log).toEqual(["build 一"]);

    pendingBuilds[0].resolve();
    await settle();
    expect(log).toEqual(["build 一", "save 一", "write 一", "build 三"]);
    pendingBuilds[1].resolve();
    await settle();
    expect(log.slice(4)).toEqual(["save 三", "write 三"]);
    expect(maxBuilding()).toBe(1);
  });

  it("goes on with the waiting state after a run fails", async () => {
    const { steps, log, pendingBuilds } = recordingSteps({ holdBuilds: true });
    const change = effectRunner(createAutoBackupQueue(steps));
    change(stateWith("一"));
    await vi.advanceTimersByTimeAsync(1800);
    change(stateWith("二"));
    await vi.advanceTimersByTimeAsync(1800);
    pendingBuilds[0].reject(new Error("PDFを読めません"));
    await settle();
    pendingBuilds[1].resolve();
    await settle();
    expect(log).toEqual(["build 一", "build 二", "save 二", "write 二"]);
    expect(steps.reportFailure).toHaveBeenCalledTimes(1);
  });
});

describe("failures", () => {
  it("logs to the console and does not try the folder when storing the backup fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const failure = new Error("quota");
    const writeToFolder = vi.fn(async () => true);
    const queue = createAutoBackupQueue({
      build: async () => ({ zip: new Blob(["zip"]), parts: [] }),
      save: async () => {
        throw failure;
      },
      writeToFolder,
      recordFolderWrite: async () => {},
      reportFailure: (reason) => console.error("自動バックアップに失敗しました", reason),
    });
    queue.enqueue(stateWith("失敗"));
    await settle();
    expect(writeToFolder).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith("自動バックアップに失敗しました", failure);
    error.mockRestore();
  });

  it("keeps a failed folder write with its time and reason, logs it, and forgets it after a write succeeds", async () => {
    vi.setSystemTime(new Date("2026-04-02T03:04:05.000Z"));
    const { steps } = recordingSteps();
    vi.mocked(steps.writeToFolder).mockRejectedValueOnce(new Error("ファイルを書き込めませんでした: No space left on device"));
    const queue = createAutoBackupQueue(steps);
    queue.enqueue(stateWith("一回目"));
    await settle();
    expect(steps.recordFolderWrite).toHaveBeenCalledWith({
      failedAt: "2026-04-02T03:04:05.000Z",
      reason: "ファイルを書き込めませんでした: No space left on device",
    });
    expect(steps.reportFailure).toHaveBeenCalledTimes(1);

    vi.mocked(steps.recordFolderWrite).mockClear();
    queue.enqueue(stateWith("二回目"));
    await settle();
    expect(steps.recordFolderWrite).toHaveBeenCalledWith(undefined);

    // No folder chosen: nothing was written, and an earlier failure still stands.
    vi.mocked(steps.recordFolderWrite).mockClear();
    vi.mocked(steps.writeToFolder).mockResolvedValueOnce(false);
    queue.enqueue(stateWith("三回目"));
    await settle();
    expect(steps.recordFolderWrite).not.toHaveBeenCalled();
  });
});

describe("with the real file store", { timeout: externalToolTimeoutMs }, () => {
  beforeEach(() => {
    globalThis.indexedDB = new IDBFactory();
  });

  it("stores the latest backup at the moment of the run and writes no file without a folder", async () => {
    vi.setSystemTime(new Date("2026-04-01T00:00:00.000Z"));
    const error = vi.spyOn(console, "error");
    effectRunner(createAutoBackupQueue())(stateWith("本番"));
    await vi.advanceTimersByTimeAsync(1800);
    // The clock stands still from here on, so the stored time must be the moment the wait ended.
    for (let i = 0; i < 500 && !(await loadLatestAutoBackup()); i += 1) await new Promise((done) => setImmediate(done));

    const latest = (await loadLatestAutoBackup())!;
    expect(latest.savedAt).toBe("2026-04-01T00:00:01.800Z");
    const entries = await readZipWithPython(latest.file);
    expect(entries.map((entry) => entry.name)).toEqual(["sorvane-data.json", "pdfs/"]);
    const manifest = JSON.parse(entryText(entries, "sorvane-data.json"));
    expect(manifest.references[0].title).toBe("本番");
    expect(error).not.toHaveBeenCalled();
    error.mockRestore();
  });
});

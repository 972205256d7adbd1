import { afterEach, describe, expect, it, vi } from "vitest";

/** Answers each job when the test says so, and records whether it was ended. */
class FakeWorker {
  static all: FakeWorker[] = [];
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  jobs: number[] = [];
  terminated = false;

  constructor() {
    FakeWorker.all.push(this);
  }

  postMessage({ id }: { id: number }): void {
    this.jobs.push(id);
  }

  answer(): void {
    this.onmessage?.({ data: { id: this.jobs.shift(), result: "done" } });
  }

  terminate(): void {
    this.terminated = true;
  }
}

async function freshPool() {
  FakeWorker.all = [];
  vi.stubGlobal("Worker", FakeWorker);
  vi.stubGlobal("navigator", { hardwareConcurrency: 3 }); // two workers
  vi.resetModules();
  return import("./entryJobs");
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const job = { kind: "cacheStoredPdf", referenceId: "a" } as const;

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("retiring the entry workers", () => {
  it("ends idle workers at once, busy ones when their job is done, and later jobs start fresh ones", async () => {
    const { retireEntryWorkers, runEntryJob } = await freshPool();
    const first = runEntryJob(job);
    const second = runEntryJob(job);
    await settle();
    const [idle, busy] = FakeWorker.all;
    idle.answer();
    await first;
    await settle();

    retireEntryWorkers();
    expect([idle.terminated, busy.terminated]).toEqual([true, false]);
    busy.answer();
    await expect(second).resolves.toBe("done");
    await settle();
    expect(busy.terminated).toBe(true);

    const later = runEntryJob(job);
    await settle();
    const fresh = FakeWorker.all.at(-1)!;
    expect(FakeWorker.all).toHaveLength(3);
    fresh.answer();
    await expect(later).resolves.toBe("done");
    await settle();
    expect(fresh.terminated).toBe(false);
  });

  it("hands a busy worker to a waiting job instead of ending it", async () => {
    const { retireEntryWorkers, runEntryJob } = await freshPool();
    const running = Array.from({ length: 4 }, () => runEntryJob(job));
    await settle();
    const started = FakeWorker.all.length;
    retireEntryWorkers();
    const worker = FakeWorker.all[0];
    worker.answer();
    await running[0];
    await settle();
    expect(worker.terminated).toBe(false);
    expect(worker.jobs).toHaveLength(1); // the third job, which waited for a worker
    // Each answer hands its worker the next waiting job, a moment later.
    while (FakeWorker.all.some((each) => each.jobs.length > 0)) {
      for (const each of FakeWorker.all) if (each.jobs.length > 0) each.answer();
      await settle();
    }
    await Promise.all(running);
    await settle();
    expect(FakeWorker.all.every((each) => each.terminated)).toBe(true);
    expect(FakeWorker.all).toHaveLength(started);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMirrorQueue, type MirrorJob } from "./mirrorQueue";

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const job = (text: string, keptLocally = true): MirrorJob => ({ text, revision: Number(text.slice(1)) || 0, keptLocally });

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => consoleError.mockRestore());

/** A queue whose writes wait until the test settles them one by one. */
function controlledQueue(options: { failuresBeforeWarning?: number } = {}) {
  const writes: Array<{ job: MirrorJob; settle: ReturnType<typeof deferred> }> = [];
  let inFlight = 0;
  let maxInFlight = 0;
  const onKeepsFailing = vi.fn();
  const queue = createMirrorQueue({
    write: (written) => {
      const settle = deferred();
      writes.push({ job: written, settle });
      inFlight++;
      maxInFlight = Math.max(maxInFlight, inFlight);
      return settle.promise.finally(() => inFlight--);
    },
    onKeepsFailing,
    wait: () => Promise.resolve(),
    ...options,
  });
  const next = async () => {
    await vi.waitFor(() => expect(writes.length).toBeGreaterThan(0));
    return writes.shift()!;
  };
  return { queue, writes, next, onKeepsFailing, maxInFlight: () => maxInFlight };
}

describe("createMirrorQueue", () => {
  it("writes one at a time and ends with the newest text, skipping those superseded", async () => {
    const { queue, writes, next, maxInFlight } = controlledQueue();
    const settled: string[] = [];
    const submit = (text: string) => queue.submit(job(text)).then(() => settled.push(text));
    const all = [submit("r1"), submit("r2"), submit("r3"), submit("r4")];
    (await next()).settle.resolve();
    const second = await next();
    expect(second.job.text).toBe("r4");
    second.settle.resolve();
    await Promise.all(all);
    expect(writes).toHaveLength(0);
    expect(maxInFlight()).toBe(1);
    expect(settled.sort()).toEqual(["r1", "r2", "r3", "r4"]);
  });

  it("retries a failed write, with a newer text when one came meanwhile", async () => {
    const { queue, next } = controlledQueue();
    const first = queue.submit(job("r1"));
    const failing = await next();
    failing.settle.reject(new Error("disk I/O error"));
    const retried = await next();
    expect(retried.job.text).toBe("r1");
    const second = queue.submit(job("r2"));
    retried.settle.reject(new Error("disk I/O error"));
    const newest = await next();
    expect(newest.job.text).toBe("r2");
    newest.settle.resolve();
    await Promise.all([first, second]);
    expect(consoleError).toHaveBeenCalledWith("SQLiteへの保存に失敗しました", expect.any(Error));
  });

  it("warns once per failure streak, only when the text is held nowhere else", async () => {
    const { queue, next, onKeepsFailing } = controlledQueue({ failuresBeforeWarning: 2 });
    void queue.submit(job("r1", true));
    (await next()).settle.reject(new Error("x"));
    (await next()).settle.reject(new Error("x"));
    expect(onKeepsFailing).not.toHaveBeenCalled();
    void queue.submit(job("r2", false));
    (await next()).settle.reject(new Error("x"));
    (await next()).settle.reject(new Error("x"));
    await vi.waitFor(() => expect(onKeepsFailing).toHaveBeenCalledTimes(1));
    const recovered = await next();
    recovered.settle.resolve();
    void queue.submit(job("r3", false));
    (await next()).settle.reject(new Error("x"));
    (await next()).settle.reject(new Error("x"));
    await vi.waitFor(() => expect(onKeepsFailing).toHaveBeenCalledTimes(2));
  });

  it("backs off between retries", async () => {
    vi.useFakeTimers();
    try {
      let attempts = 0;
      const queue = createMirrorQueue({
        write: async () => {
          attempts++;
          if (attempts < 3) throw new Error("busy");
        },
        onKeepsFailing: () => {},
      });
      const done = queue.submit(job("r1"));
      await vi.advanceTimersByTimeAsync(999);
      expect(attempts).toBe(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(attempts).toBe(2);
      await vi.advanceTimersByTimeAsync(2000);
      expect(attempts).toBe(3);
      await done;
    } finally {
      vi.useRealTimers();
    }
  });
});

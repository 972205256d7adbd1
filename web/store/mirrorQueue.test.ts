import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMirrorQueue, type MirrorJob } from "./mirrorQueue";

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const job = (text: string): MirrorJob => ({ text, revision: Number(text.slice(1)) || 0 });

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => consoleError.mockRestore());

/** A queue whose writes wait until the test settles them one by one. */
function controlledQueue(options: { isFinal?: (error: unknown) => boolean } = {}) {
  const writes: Array<{ job: MirrorJob; settle: ReturnType<typeof deferred> }> = [];
  let inFlight = 0;
  let maxInFlight = 0;
  const onFailure = vi.fn();
  const onStored = vi.fn();
  const queue = createMirrorQueue({
    write: (written) => {
      const settle = deferred();
      writes.push({ job: written, settle });
      inFlight++;
      maxInFlight = Math.max(maxInFlight, inFlight);
      return settle.promise.finally(() => inFlight--);
    },
    onFailure,
    onStored,
    wait: () => Promise.resolve(),
    ...options,
  });
  const next = async () => {
    await vi.waitFor(() => expect(writes.length).toBeGreaterThan(0));
    return writes.shift()!;
  };
  return { queue, writes, next, onFailure, onStored, maxInFlight: () => maxInFlight };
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

  it("tells of each failure, and that the latest text is stored only once nothing newer waits", async () => {
    const { queue, next, onFailure, onStored } = controlledQueue();
    void queue.submit(job("r1"));
    const failure = new Error("database or disk is full");
    (await next()).settle.reject(failure);
    await vi.waitFor(() => expect(onFailure).toHaveBeenCalledWith(failure, false));
    const retry = await next();
    void queue.submit(job("r2"));
    retry.settle.resolve();
    const newest = await next();
    expect(onStored).not.toHaveBeenCalled();
    newest.settle.resolve();
    await vi.waitFor(() => expect(onStored).toHaveBeenCalledTimes(1));
  });

  it("stops at a final failure: no retry, and later texts are not written", async () => {
    const { queue, next, writes, onFailure } = controlledQueue({ isFinal: (error) => error === final });
    const final = new Error("another program wrote the rows");
    void queue.submit(job("r1"));
    (await next()).settle.reject(final);
    await vi.waitFor(() => expect(onFailure).toHaveBeenCalledWith(final, true));
    void queue.submit(job("r2"));
    await new Promise((done) => setTimeout(done, 20));
    expect(writes).toHaveLength(0);
  });

  it("makes a waiting retry at once when asked to", async () => {
    let attempts = 0;
    const queue = createMirrorQueue({
      write: async () => {
        if (++attempts === 1) throw new Error("busy");
      },
      // A retry that would never come of itself.
      wait: () => new Promise(() => {}),
    });
    const done = queue.submit(job("r1"));
    await vi.waitFor(() => expect(attempts).toBe(1));
    queue.retryNow();
    await done;
    expect(attempts).toBe(2);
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

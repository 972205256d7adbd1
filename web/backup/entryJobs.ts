import { runJobHere, type EntryJob, type JobResult } from "./entryJob";

export type { EntryJob } from "./entryJob";

interface Pending {
  resolve: (value: never) => void;
  reject: (error: Error) => void;
}

// Each worker inflates or compresses one entry at a time; a few run side by side on separate cores.
const workerCount = Math.max(1, Math.min(3, (globalThis.navigator?.hardwareConcurrency ?? 2) - 1));

class WorkerPool {
  private readonly idle: Worker[] = [];
  private readonly waiting: Array<(worker: Worker) => void> = [];
  private readonly pending = new Map<number, Pending>();
  private readonly jobOf = new Map<Worker, number>();
  private started = 0;
  private readonly retiring = new Set<Worker>();
  private nextId = 0;

  run<J extends EntryJob>(job: J): Promise<JobResult<J>> {
    return this.acquire().then(
      (worker) =>
        new Promise<JobResult<J>>((resolve, reject) => {
          const id = this.nextId++;
          this.pending.set(id, { resolve: resolve as (value: never) => void, reject });
          this.jobOf.set(worker, id);
          worker.postMessage({ id, job });
        }).finally(() => this.release(worker)),
    );
  }

  private acquire(): Promise<Worker> {
    const worker = this.idle.pop();
    if (worker) return Promise.resolve(worker);
    if (this.started < workerCount) {
      this.started += 1;
      return Promise.resolve(this.start());
    }
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  private release(worker: Worker): void {
    const next = this.waiting.shift();
    if (next) next(worker);
    else if (this.retiring.has(worker)) this.end(worker);
    else this.idle.push(worker);
  }

  /**
   * Ends the idle workers now and the busy ones once nothing waits for them; workers started later
   * are not affected.
   */
  retire(): void {
    for (const worker of this.jobOf.keys()) if (!this.idle.includes(worker)) this.retiring.add(worker);
    for (const worker of this.idle.splice(0)) this.end(worker);
  }

  private end(worker: Worker): void {
    worker.terminate();
    this.jobOf.delete(worker);
    this.retiring.delete(worker);
    this.started -= 1;
  }

  private start(): Worker {
    const worker = new Worker(new URL("./entryWorker.ts", import.meta.url), { type: "module", name: "backup" });
    worker.onmessage = ({ data }: MessageEvent<{ id: number; result?: unknown; error?: string }>) => {
      const pending = this.pending.get(data.id);
      if (!pending) return;
      this.pending.delete(data.id);
      if (data.error !== undefined) pending.reject(new Error(data.error));
      else pending.resolve(data.result as never);
    };
    // A worker that dies (out of memory) fails its job instead of leaving it waiting for ever.
    worker.onerror = (event) => {
      event.preventDefault();
      const id = this.jobOf.get(worker);
      const pending = id === undefined ? undefined : this.pending.get(id);
      if (id === undefined || !pending) return;
      this.pending.delete(id);
      pending.reject(new Error(event.message || "バックアップの処理が中断されました"));
    };
    return worker;
  }
}

let pool: WorkerPool | undefined;

/**
 * Runs the job in a worker of the page; where there are no workers (the unit tests' runtime) it
 * runs the same code in place.
 */
export function runEntryJob<J extends EntryJob>(job: J): Promise<JobResult<J>> {
  if (typeof Worker === "undefined") return runJobHere(job);
  pool ??= new WorkerPool();
  return pool.run(job);
}

/**
 * Ends the workers once their jobs are done. A Blob that a worker stored stays in memory, shared by
 * every copy read back from the store, for as long as that worker still holds it; only ending the
 * worker lets the copies read afterwards be backed by the stored file alone.
 */
export function retireEntryWorkers(): void {
  pool?.retire();
}

import { pause } from "./pause";
import { mirrorFailureLogText } from "./persistenceMessages";

export interface MirrorJob {
  text: string;
  revision: number;
  /**
   * The text's pieces as the serializer cut it, with each one's length in characters as SQLite
   * counts them; without both, the text is one piece.
   */
  pieces?: readonly string[];
  lengths?: readonly number[];
}

export interface MirrorQueueOptions {
  write: (job: MirrorJob) => Promise<void>;
  /** Each failed write; `stopped` when the failure is final and nothing is written any more. */
  onFailure?: (error: unknown, stopped: boolean) => void;
  /** A write succeeded with no newer text waiting: the latest text is stored. */
  onStored?: () => void;
  /** Whether a failure ends the queue's writing for good (no retry can succeed). */
  isFinal?: (error: unknown) => boolean;
  retryDelayMs?: (failures: number) => number;
  wait?: (ms: number) => Promise<void>;
}

export interface MirrorQueue {
  /** Resolves once this text, or a newer one that superseded it, has been written. Never rejects. */
  submit(job: MirrorJob): Promise<void>;
  /** A retry waiting for its delay is made at once (the window is about to close). */
  retryNow(): void;
}

// Retries come soon enough that a notice of the failure clears within seconds of the cause.
const defaultRetryDelayMs = (failures: number) => Math.min(1000 * 2 ** (failures - 1), 8000);

interface Pending {
  job: MirrorJob;
  settle: Array<() => void>;
}

/**
 * Serialises mirror writes: at most one in flight and only the newest text waiting, so the row
 * always ends with the latest document. A failed write is retried, with the newest text, until a
 * final failure stops the queue.
 */
export function createMirrorQueue(options: MirrorQueueOptions): MirrorQueue {
  const retryDelayMs = options.retryDelayMs ?? defaultRetryDelayMs;
  const wait = options.wait ?? pause;
  let pending: Pending | undefined;
  let running = false;
  let stopped = false;
  let failures = 0;
  let endDelay: (() => void) | undefined;

  async function run(): Promise<void> {
    running = true;
    while (pending && !stopped) {
      const current = pending;
      pending = undefined;
      try {
        await options.write(current.job);
        failures = 0;
        current.settle.forEach((settle) => settle());
        if (!pending) options.onStored?.();
      } catch (error) {
        console.error(mirrorFailureLogText, error);
        failures++;
        stopped = options.isFinal?.(error) ?? false;
        // A newer text takes over the waiters of the one that failed; otherwise retry this one.
        // (submit() may have set `pending` while the write was awaited.)
        const newer = pending as Pending | undefined;
        if (newer) newer.settle.push(...current.settle);
        pending = newer ?? current;
        options.onFailure?.(error, stopped);
        if (!stopped) await delayed(retryDelayMs(failures));
      }
    }
    running = false;
  }

  function delayed(ms: number): Promise<void> {
    return new Promise<void>((resolve) => {
      endDelay = resolve;
      void wait(ms).then(resolve);
    }).finally(() => (endDelay = undefined));
  }

  return {
    submit(job) {
      return new Promise<void>((resolve) => {
        if (pending) {
          pending.settle.push(resolve);
          pending.job = job;
        } else {
          pending = { job, settle: [resolve] };
        }
        if (!running) void run();
      });
    },
    retryNow() {
      endDelay?.();
    },
  };
}

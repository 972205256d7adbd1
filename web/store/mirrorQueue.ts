import { pause } from "./pause";
import { mirrorFailureLogText } from "./persistenceMessages";

export interface MirrorJob {
  text: string;
  revision: number;
  /** Whether local storage holds this text too; if not, the mirror is its only copy. */
  keptLocally: boolean;
  /**
   * The text's pieces as the serializer cut it, with each one's length in characters as SQLite
   * counts them; without both, the text is one piece.
   */
  pieces?: readonly string[];
  lengths?: readonly number[];
}

export interface MirrorQueueOptions {
  write: (job: MirrorJob) => Promise<void>;
  /** Called once per streak of failures when the unwritten text is held nowhere else. */
  onKeepsFailing: () => void;
  failuresBeforeWarning?: number;
  retryDelayMs?: (failures: number) => number;
  wait?: (ms: number) => Promise<void>;
}

export interface MirrorQueue {
  /** Resolves once this text, or a newer one that superseded it, has been written. Never rejects. */
  submit(job: MirrorJob): Promise<void>;
}

const defaultRetryDelayMs = (failures: number) => Math.min(1000 * 2 ** (failures - 1), 30000);

interface Pending {
  job: MirrorJob;
  settle: Array<() => void>;
}

/**
 * Serialises mirror writes: at most one in flight and only the newest text waiting, so the row
 * always ends with the latest document. A failed write is retried, with the newest text.
 */
export function createMirrorQueue(options: MirrorQueueOptions): MirrorQueue {
  const failuresBeforeWarning = options.failuresBeforeWarning ?? 3;
  const retryDelayMs = options.retryDelayMs ?? defaultRetryDelayMs;
  const wait = options.wait ?? pause;
  let pending: Pending | undefined;
  let running = false;
  let failures = 0;
  let warned = false;

  async function run(): Promise<void> {
    running = true;
    while (pending) {
      const current = pending;
      pending = undefined;
      try {
        await options.write(current.job);
        failures = 0;
        warned = false;
        current.settle.forEach((settle) => settle());
      } catch (error) {
        console.error(mirrorFailureLogText, error);
        failures++;
        // A newer text takes over the waiters of the one that failed; otherwise retry this one.
        // (submit() may have set `pending` while the write was awaited.)
        const newer = pending as Pending | undefined;
        if (newer) newer.settle.push(...current.settle);
        const retry = newer ?? current;
        pending = retry;
        if (failures >= failuresBeforeWarning && !warned && !retry.job.keptLocally) {
          warned = true;
          options.onKeepsFailing();
        }
        await wait(retryDelayMs(failures));
      }
    }
    running = false;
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
  };
}

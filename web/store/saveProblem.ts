/** Why the latest changes are not stored; `stopped` when this window no longer writes at all. */
export interface SaveProblem {
  message: string;
  stopped: boolean;
}

/** A failed save (the document could not be made) or a failed write of it. */
export type ProblemSource = "save" | "write";

export interface SaveProblems {
  current(): SaveProblem | undefined;
  report(source: ProblemSource, problem: SaveProblem): void;
  clear(source: ProblemSource): void;
  /** Returns the clean-up that stops the listening. */
  subscribe(listener: () => void): () => void;
}

/**
 * What keeps the latest changes from being stored, for a notice that stays until they are: each
 * source's problem lasts until that source succeeds; a stopped writer's, for good.
 */
export function createSaveProblems(): SaveProblems {
  const problems = new Map<ProblemSource, SaveProblem>();
  const listeners = new Set<() => void>();
  let shown: SaveProblem | undefined;

  function changed() {
    const next = problems.get("write")?.stopped ? problems.get("write") : (problems.get("save") ?? problems.get("write"));
    if (next === shown) return;
    shown = next;
    listeners.forEach((listener) => listener());
  }

  return {
    current: () => shown,
    report(source, problem) {
      if (problems.get("write")?.stopped) return;
      const earlier = problems.get(source);
      if (earlier?.message !== problem.message || earlier.stopped !== problem.stopped) problems.set(source, problem);
      changed();
    },
    clear(source) {
      if (problems.get(source)?.stopped) return;
      problems.delete(source);
      changed();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

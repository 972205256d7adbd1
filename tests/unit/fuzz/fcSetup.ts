// Every property file imports this first: one seed for CI, and FC_SEED / FC_RUNS for long runs.
import fc from "fast-check";

export const runs = Number(process.env.FC_RUNS ?? 200);

fc.configureGlobal({ seed: Number(process.env.FC_SEED ?? 20261216), numRuns: runs });

/** For properties that build archives or documents per run: a tenth of the runs, at least 20. */
export const heavyRuns = Math.max(20, Math.ceil(runs / 10));

export { fc };

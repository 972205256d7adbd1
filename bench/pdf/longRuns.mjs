// Loads the TypeScript benchmark through Vite's module runner, so it runs on the sources as they are.
//   node bench/pdf/longRuns.mjs
import { runnerImport } from "vite";

await runnerImport(new URL("./longRuns.bench.ts", import.meta.url).pathname);

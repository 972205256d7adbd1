// Loads the TypeScript benchmark through Vite's module runner, so it runs on the sources as they are.
import { runnerImport } from "vite";

await runnerImport(new URL("./bulkReconcile.bench.ts", import.meta.url).pathname);

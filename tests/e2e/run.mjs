// Runs every end-to-end test file, one at a time (each starts the real application).
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
if (process.argv[2]) process.env.SORVANE_BUILD_DIR = process.argv[2];
process.env.WEBKIT_DISABLE_COMPOSITING_MODE = "1";
process.env.NO_AT_BRIDGE = "1";
const files = readdirSync(here).filter((name) => name.endsWith(".test.mjs")).sort().map((name) => join(here, name));
// The limit holds for a whole file as well: the quota tests of one file render a memo of three
// million characters, which took 90 s of its three minutes on a busy machine.
const run = spawnSync(process.execPath, ["--test", "--test-concurrency=1", "--test-timeout=600000", ...files], {
  stdio: "inherit",
});
process.exit(run.status ?? 1);

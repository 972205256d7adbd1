// Runs every browser suite (tests/browser/<suite>/run.mjs) in turn, in headless Chromium.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const suites = readdirSync(here, { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && existsSync(join(here, entry.name, "run.mjs")))
  .map((entry) => entry.name)
  .sort();
const failed = [];
for (const suite of suites) {
  console.log(`--- browser suite ${suite}`);
  const run = spawnSync(process.execPath, [join(here, suite, "run.mjs")], { stdio: "inherit" });
  if (run.status !== 0) failed.push(suite);
}
if (failed.length) {
  console.log(`browser suites failed: ${failed.join(", ")}`);
  process.exit(1);
}

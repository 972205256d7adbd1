// Runs every *.browser.mjs beside this file against the built interface in headless Chromium.
// Usage: node tests/browser/ui/run.mjs [--no-build] [name filter]
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser, repoRoot, startServer } from "./harness.mjs";

const args = process.argv.slice(2);
const filter = args.find((arg) => !arg.startsWith("--")) ?? "";
if (!args.includes("--no-build")) {
  // Built by the Node that runs these tests, not whichever one PATH finds first.
  execFileSync(process.execPath, [join(repoRoot, "node_modules/vite/bin/vite.js"), "build", "--logLevel", "error"], { cwd: repoRoot, stdio: "inherit" });
}

const here = dirname(fileURLToPath(import.meta.url));
const suites = readdirSync(here).filter((name) => name.endsWith(".browser.mjs")).sort();
const server = await startServer();
const browser = await launchBrowser();
let failed = 0;
let passed = 0;
try {
  for (const suite of suites) {
    const { tests } = await import(join(here, suite));
    for (const test of tests) {
      const name = `${suite}: ${test.name}`;
      if (!name.includes(filter)) continue;
      try {
        await test.run({ browser, server });
        passed += 1;
        console.log(`ok   ${name}`);
      } catch (error) {
        failed += 1;
        console.log(`FAIL ${name}\n${error?.stack ?? error}`);
      }
    }
  }
} finally {
  await browser.close();
  await server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);

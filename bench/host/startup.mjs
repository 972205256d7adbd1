// Start-up time of the real application: from exec to the interface's load event, against the
// same host showing an empty page. Run under a display (scripts/bench uses xvfb-run).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const buildDir = resolve(process.env.SORVANE_BUILD_DIR || "build");
const host = join(buildDir, "src/shell/sorvane-test-host");
const runs = Number(process.env.BENCH_RUNS || 5);

function timeToLoad(startPage) {
  const root = mkdtempSync(join(tmpdir(), "sorvane-bench-"));
  const args = ["--profile", join(root, "profile"), "--config", join(root, "config"), "--report-load"];
  if (startPage) args.push("--start-page", startPage);
  const started = process.hrtime.bigint();
  const child = spawn(host, args, { stdio: ["ignore", "pipe", "ignore"], env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: "1" } });
  return new Promise((done, fail) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      fail(new Error("the application did not finish loading"));
    }, 30000);
    child.stdout.on("data", (chunk) => {
      if (!String(chunk).includes("loaded")) return;
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      clearTimeout(timer);
      child.kill("SIGTERM");
      child.once("exit", () => {
        rmSync(root, { recursive: true, force: true });
        done(ms);
      });
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(startPage) {
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await timeToLoad(startPage));
  return median(times);
}

const app = await measure(undefined);
const empty = await measure("about:blank");
console.log(`start-up to load event (median of ${runs})\tinterface ${app.toFixed(0)} ms\tempty page ${empty.toFixed(0)} ms`);

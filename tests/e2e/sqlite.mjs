// Reads the application's database file from outside, as a user's tools would.
import { spawnSync } from "node:child_process";

export function queryDatabase(file, sql) {
  const script = "import json,sqlite3,sys\nc=sqlite3.connect(sys.argv[1],timeout=10)\nprint(json.dumps([list(r) for r in c.execute(sys.argv[2])]))";
  const run = spawnSync("python3", ["-c", script, file, sql], { encoding: "utf8", maxBuffer: 256 * 1024 * 1024 });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(run.stderr);
  return JSON.parse(run.stdout);
}

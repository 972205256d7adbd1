// What the benchmarks read of the host's processes in /proc.
import { readdirSync, readFileSync } from "node:fs";

/** The processes a process started; a thread may end between the listing and the read. */
export function childProcesses(pid) {
  return readdirSync(`/proc/${pid}/task`).flatMap((task) => {
    try {
      return readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number);
    } catch {
      return [];
    }
  });
}

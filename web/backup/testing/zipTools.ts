import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** Spawning Python is slow on a loaded machine; tests that use it get this much time. */
export const externalToolTimeoutMs = 90000;

export interface ZipEntryInfo {
  name: string;
  method: "stored" | "deflated" | string;
  size: number;
  bytes: Uint8Array;
}

const readScript = `
import base64, json, sys, zipfile
methods = {0: "stored", 8: "deflated"}
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps([{"name": i.filename, "method": methods.get(i.compress_type, str(i.compress_type)),
                       "size": i.file_size, "bytes": base64.b64encode(z.read(i)).decode()} for i in z.infolist()]))
`;

function scratchPath(name: string): string {
  return join(mkdtempSync(join(tmpdir(), "sorvane-backup-")), name);
}

/**
 * The archive's entries and their contents as Python's zipfile reads them: an independent check
 * of what JSZip wrote. One process per archive.
 */
export async function readZipWithPython(zip: Blob): Promise<ZipEntryInfo[]> {
  const path = scratchPath("archive.zip");
  writeFileSync(path, new Uint8Array(await zip.arrayBuffer()));
  const entries: Array<Omit<ZipEntryInfo, "bytes"> & { bytes: string }> = JSON.parse(
    execFileSync("python3", ["-c", readScript, path], { encoding: "utf8", maxBuffer: 1 << 28 }),
  );
  return entries.map((entry) => ({ ...entry, bytes: new Uint8Array(Buffer.from(entry.bytes, "base64")) }));
}

export function entryText(entries: ZipEntryInfo[], name: string): string {
  const entry = entries.find((candidate) => candidate.name === name);
  if (!entry) throw new Error(`no entry ${name}`);
  return new TextDecoder().decode(entry.bytes);
}

/** Runs a Python snippet that writes an archive to sys.argv[1]; for archives JSZip cannot make. */
export function pythonZip(script: string): Blob {
  const path = scratchPath("made.zip");
  execFileSync("python3", ["-c", script, path], { maxBuffer: 1 << 20 });
  return new Blob([readFileSync(path)], { type: "application/zip" });
}

/** `unzip -t` over the archive: its exit status and what it printed. */
export async function testWithUnzip(zip: Blob): Promise<{ status: number; output: string }> {
  const path = scratchPath("tested.zip");
  writeFileSync(path, new Uint8Array(await zip.arrayBuffer()));
  try {
    return { status: 0, output: execFileSync("unzip", ["-t", path], { encoding: "utf8" }) };
  } catch (error) {
    const failed = error as { status: number; stdout: string };
    return { status: failed.status, output: failed.stdout };
  }
}

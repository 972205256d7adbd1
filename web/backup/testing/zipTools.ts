import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export interface ZipEntryInfo {
  name: string;
  method: "stored" | "deflated" | string;
  size: number;
  utf8Flag: boolean;
}

const listScript = `
import json, sys, zipfile
methods = {0: "stored", 8: "deflated"}
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps([{"name": i.filename, "method": methods.get(i.compress_type, str(i.compress_type)),
                       "size": i.file_size, "utf8Flag": bool(i.flag_bits & 0x800)} for i in z.infolist()]))
`;

function scratchPath(name: string): string {
  return join(mkdtempSync(join(tmpdir(), "sorvane-backup-")), name);
}

/** The archive's entries as Python's zipfile reads them: an independent check of what JSZip wrote. */
export async function listZipEntries(zip: Blob): Promise<ZipEntryInfo[]> {
  const path = scratchPath("archive.zip");
  writeFileSync(path, new Uint8Array(await zip.arrayBuffer()));
  return JSON.parse(execFileSync("python3", ["-c", listScript, path], { encoding: "utf8" }));
}

/** Bytes of one entry, read by Python's zipfile. */
export async function readZipEntry(zip: Blob, name: string): Promise<Uint8Array> {
  const path = scratchPath("archive.zip");
  writeFileSync(path, new Uint8Array(await zip.arrayBuffer()));
  const script = "import sys, zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))";
  return new Uint8Array(execFileSync("python3", ["-c", script, path, name]));
}

/** Runs a Python snippet that writes an archive to sys.argv[1]; for archives JSZip cannot make. */
export function pythonZip(script: string): Blob {
  const path = scratchPath("made.zip");
  execFileSync("python3", ["-c", script, path], { maxBuffer: 1 << 20 });
  return new Blob([readFileSync(path)], { type: "application/zip" });
}

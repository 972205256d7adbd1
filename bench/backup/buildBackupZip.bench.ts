// Builds the backup archive for a library with 200 MB of stored PDFs and prints its time and the
// peak memory it needed, next to the same job done by `zip -6`. Run: node bench/backup/run.mjs
import "fake-indexeddb/auto";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildBackupZip } from "../../web/backup/buildArchive";
import { createDefaultAppState } from "../../web/store/appState";
import { createReference } from "../../web/store/reference";
import { storePdf } from "../../web/store/fileStore";

const pdfCount = 40;
const pdfBytes = 5 * 1000 * 1000;

// Stored PDFs are mostly compressed streams with some plain text between them.
function fakePdf(seed: number): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(pdfBytes);
  let state = (Math.imul(seed, 2654435761) + 1) >>> 0;
  const text = new TextEncoder().encode("BT /F1 10 Tf (Sorvane benchmark page text) Tj ET\n");
  for (let offset = 0; offset < pdfBytes; offset += 65536) {
    const end = Math.min(offset + 65536, pdfBytes);
    if ((offset / 65536) % 4 === 3) {
      for (let i = offset; i < end; i += 1) bytes[i] = text[i % text.length];
    } else {
      for (let i = offset; i < end; i += 1) {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        bytes[i] = state >>> 24;
      }
    }
  }
  return bytes;
}

function memoryNow(): number {
  return process.memoryUsage().rss;
}

async function measure<T>(job: () => Promise<T>): Promise<{ result: T; seconds: number; peakBytes: number }> {
  globalThis.gc?.();
  const baseline = memoryNow();
  let peak = baseline;
  const sampler = setInterval(() => (peak = Math.max(peak, memoryNow())), 5);
  const started = performance.now();
  const result = await job();
  const seconds = (performance.now() - started) / 1000;
  clearInterval(sampler);
  peak = Math.max(peak, memoryNow());
  return { result, seconds, peakBytes: peak - baseline };
}

const mb = (bytes: number) => (bytes / 1e6).toFixed(1);

// /usr/bin/time reports on stderr; the shell folds it into the output that is read back.
function timedZip(folder: string): { seconds: number; peakBytes: number } {
  const report = execFileSync(
    "sh",
    ["-c", '/usr/bin/time -f "%e %M" zip -6 -q -r out.zip sorvane-data.json pdfs 2>&1'],
    { cwd: folder, encoding: "utf8" },
  ).trim();
  const [seconds, peakKilobytes] = report.split(/\s+/).map(Number);
  return { seconds, peakBytes: peakKilobytes * 1024 };
}

const folder = mkdtempSync(join(tmpdir(), "sorvane-zip-bench-"));
try {
  const state = createDefaultAppState();
  mkdirSync(join(folder, "pdfs"));
  for (let i = 0; i < pdfCount; i += 1) {
    const ref = { ...createReference(), title: `文献 ${i}` };
    state.references.push(ref);
    const pdf = fakePdf(i);
    await storePdf(ref.id, new Blob([pdf], { type: "application/pdf" }));
    writeFileSync(join(folder, "pdfs", `${ref.id}.pdf`), pdf);
  }
  writeFileSync(join(folder, "sorvane-data.json"), JSON.stringify(state, null, 2));

  const ours = await measure(() => buildBackupZip(state));
  console.log(
    `buildBackupZip: ${pdfCount} PDFs, ${mb(pdfCount * pdfBytes)} MB in, ${mb(ours.result.size)} MB out, ` +
      `${ours.seconds.toFixed(2)} s, peak +${mb(ours.peakBytes)} MB resident over the loaded library`,
  );
  const zip = timedZip(folder);
  console.log(
    `zip -6:         ${mb(statSync(join(folder, "out.zip")).size)} MB out, ${zip.seconds.toFixed(2)} s, ` +
      `peak ${mb(zip.peakBytes)} MB resident (whole process)`,
  );
} finally {
  rmSync(folder, { recursive: true, force: true });
}

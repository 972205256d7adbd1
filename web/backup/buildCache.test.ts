import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { deflateRawSync } from "node:zlib";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createDefaultAppState } from "../store/appState";
import { deletePdf, loadLatestAutoBackup, saveLatestAutoBackup, storePdf } from "../store/fileStore";
import { readKeys } from "../store/fileStoreDatabase";
import type { AppState } from "../store/types";
import { buildBackup, buildBackupZip, pdfEntryName } from "./buildArchive";
import { runEntryJob } from "./entryJobs";
import { sampleReference } from "./testing/fixtures";
import { externalToolTimeoutMs, readZipWithPython } from "./testing/zipTools";
import { entryData, readZipDirectory } from "./zipDirectory";

vi.mock("./entryJobs", async (importOriginal) => {
  const real = await importOriginal<typeof import("./entryJobs")>();
  return { ...real, runEntryJob: vi.fn(real.runEntryJob) };
});

// Text with some repetition, as in a PDF's uncompressed parts, so that DEFLATE has work to do.
function pdf(seed: number): Uint8Array<ArrayBuffer> {
  const words = ["BT", "/F1", "12", "Tf", "(近世)", "Tj", "ET", String(seed)];
  return new TextEncoder().encode(Array.from({ length: 3000 }, (_, i) => words[(i * seed) % words.length]).join(" "));
}

function library(): AppState {
  const state = createDefaultAppState();
  state.references = ["a", "b", "c"].map((id) => sampleReference({ id }));
  return state;
}

async function rawEntries(zip: Blob): Promise<Map<string, number[]>> {
  const entries = new Map<string, number[]>();
  for (const entry of await readZipDirectory(zip)) {
    entries.set(entry.name, [...new Uint8Array(await (await entryData(zip, entry)).arrayBuffer())]);
  }
  return entries;
}

/** The sizes of the files compressed since the last call. */
async function compressedSizes(): Promise<number[]> {
  const { calls, results } = vi.mocked(runEntryJob).mock;
  const sizes = await Promise.all(
    calls.map(async ([job], i) => {
      if (job.kind === "compress") return [job.file.size];
      if (job.kind !== "cacheStoredPdf") return [];
      const cached = (await results[i].value) as { size: number } | null;
      return cached ? [cached.size] : [];
    }),
  );
  vi.mocked(runEntryJob).mockClear();
  return sizes.flat();
}

beforeEach(async () => {
  globalThis.indexedDB = new IDBFactory();
  for (const [i, id] of ["a", "b", "c"].entries()) await storePdf(id, new Blob([pdf(i + 1)]));
  vi.mocked(runEntryJob).mockClear();
});

describe("compressed PDFs kept between backups", { timeout: externalToolTimeoutMs }, () => {
  it("are DEFLATE at level 6 and reused byte for byte when only the entries' data changed", async () => {
    const first = await buildBackupZip(library());
    expect(await compressedSizes()).toHaveLength(4);
    const state = library();
    state.references[0].memo = "メモだけ変えた";
    const second = await buildBackupZip(state);
    expect(await compressedSizes()).toHaveLength(1); // the manifest only

    const [before, after] = [await rawEntries(first), await rawEntries(second)];
    for (const [i, id] of ["a", "b", "c"].entries()) {
      expect(after.get(pdfEntryName(id))).toEqual(before.get(pdfEntryName(id)));
      expect(after.get(pdfEntryName(id))).toEqual([...deflateRawSync(pdf(i + 1), { level: 6 })]);
    }
    expect(after.get("sorvane-data.json")).not.toEqual(before.get("sorvane-data.json"));
  });

  it("compress a replaced PDF anew and drop the entries of PDFs that are gone", async () => {
    await buildBackupZip(library());
    await compressedSizes();
    const replacement = pdf(7).subarray(0, 5000);
    await storePdf("b", new Blob([replacement]));
    await deletePdf("c");
    const zip = await buildBackupZip(library());

    expect(await compressedSizes()).toEqual([expect.any(Number), replacement.length]);
    const entries = await readZipWithPython(zip);
    expect(entries.map((entry) => entry.name)).toEqual(["sorvane-data.json", "pdfs/", "pdfs/a.pdf", "pdfs/b.pdf"]);
    expect([...entries[3].bytes]).toEqual([...replacement]);
    expect(await readKeys("compressed-entries")).toHaveLength(2);
  });

  it("hashes a PDF stored before hashes were kept, once", async () => {
    const { writeValue } = await import("../store/fileStoreDatabase");
    await writeValue("pdf-hashes", (store) => store.delete("a"));
    await buildBackupZip(library());
    await compressedSizes();
    await buildBackupZip(library());
    expect(await compressedSizes()).toHaveLength(1);
  });

  it("stay while the kept automatic backup uses them, so it stays whole after its PDFs change", async () => {
    const kept = await buildBackup(library());
    await saveLatestAutoBackup(kept.parts);
    const keptBytes = new Uint8Array(await kept.zip.arrayBuffer());
    await storePdf("b", new Blob([pdf(9)]));
    await deletePdf("c");
    await buildBackupZip(library());

    const latest = (await loadLatestAutoBackup())!;
    expect(new Uint8Array(await latest.file.arrayBuffer())).toEqual(keptBytes);
    const entries = await readZipWithPython(latest.file);
    expect(entries.map((entry) => [entry.name, [...entry.bytes]])).toEqual([
      ["sorvane-data.json", expect.any(Array)],
      ["pdfs/", []],
      ...[1, 2, 3].map((seed, i) => [pdfEntryName(["a", "b", "c"][i]), [...pdf(seed)]]),
    ]);

    // Once a newer backup is kept, the next build lets the old versions go.
    await saveLatestAutoBackup((await buildBackup(library())).parts);
    await buildBackupZip(library());
    expect(await readKeys("compressed-entries")).toHaveLength(2);
  });
});

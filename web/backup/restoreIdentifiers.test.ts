import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { beforeEach, expect, it, vi } from "vitest";
import { createDefaultAppState } from "../store/appState";
import { loadPdf, storePdf } from "../store/fileStore";
import type { AppState, Reference } from "../store/types";
import { buildBackupZip } from "./buildArchive";
import { restoreBackup } from "./operations";
import { FakeRoot } from "./testing/fakeRoot";
import { blobText, sampleReference } from "./testing/fixtures";
import { externalToolTimeoutMs } from "./testing/zipTools";

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

// An archive as an older version or another tool may have written it.
async function archiveWithIds(ids: unknown[]): Promise<Blob> {
  await storePdf("dup", new Blob(["%PDF dup"]));
  const references = ids.map((id, index) => ({ ...sampleReference({ title: `文献${index}` }), id }) as unknown as Reference);
  const state: AppState = { ...createDefaultAppState(), references };
  const zip = await buildBackupZip(state);
  globalThis.indexedDB = new IDBFactory();
  return zip;
}

it("gives repeated, empty and non-text identifiers new ones, the PDF following its entry", { timeout: externalToolTimeoutMs }, async () => {
  const root = new FakeRoot(createDefaultAppState());
  await restoreBackup(root.context(), await archiveWithIds(["dup", "dup", "", null, {}]));
  const restored = root.state.references;
  expect(restored.map((entry) => entry.title)).toEqual(["文献0", "文献1", "文献2", "文献3", "文献4"]);
  const ids = restored.map((entry) => entry.id);
  expect(ids[0]).toBe("dup");
  expect(new Set(ids).size).toBe(5);
  for (const id of ids) expect(id).toMatch(/^\S+$/);
  expect(await blobText((await loadPdf(ids[1]))!)).toBe("%PDF dup");
  expect(await loadPdf(ids[2])).toBeUndefined();
  expect(root.toasts).toEqual(["5件の文献とPDF 2件を復元しました"]);
});

it("says the restore is done only once the restored library is stored", { timeout: externalToolTimeoutMs }, async () => {
  const root = new FakeRoot(createDefaultAppState());
  let stored = () => {};
  root.stored = new Promise((resolve) => (stored = resolve));
  const restoring = restoreBackup(root.context(), await archiveWithIds(["a"]));
  await vi.waitFor(() => expect(root.busy).toEqual(["バックアップを復元しています", ""]), { timeout: externalToolTimeoutMs });
  expect(root.state.references.map((entry) => entry.id)).toEqual(["a"]);
  await new Promise((done) => setTimeout(done, 50));
  expect(root.toasts).toEqual([]);
  expect(root.busy).toEqual(["バックアップを復元しています", ""]);
  stored();
  await restoring;
  expect(root.toasts).toEqual(["1件の文献とPDF 0件を復元しました"]);
});

import "fake-indexeddb/auto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  autoBackupFileName,
  chooseBackupFolder,
  deletePdf,
  fileStoreDatabaseName,
  getBackupFolderName,
  loadLatestAutoBackup,
  loadLatestAutoBackupTime,
  loadPdf,
  noFolderPickerMessage,
  saveLatestAutoBackup,
  storePdf,
  folderNotWritableMessage,
  writeAutoBackupToFolder,
} from "./fileStore";
import { saveCompressedEntry } from "./compressedEntries";
import { writeValue } from "./fileStoreDatabase";

function deleteDatabase(): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(fileStoreDatabaseName);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error);
  });
}

function openAtVersion(version: number, upgrade: (db: IDBDatabase) => void = () => {}): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(fileStoreDatabaseName, version);
    request.onupgradeneeded = () => upgrade(request.result);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

const pdf = (text: string) => new Blob([text], { type: "application/pdf" });

beforeEach(deleteDatabase);

describe("PDFs", () => {
  it("stores, replaces, loads and deletes by entry id", async () => {
    await storePdf("a", pdf("first"));
    await storePdf("a", pdf("second"));
    expect(await (await loadPdf("a"))?.text()).toBe("second");
    await deletePdf("a");
    expect(await loadPdf("a")).toBeUndefined();
  });

  it("gives nothing for an id without a PDF, and deleting one succeeds", async () => {
    await expect(loadPdf("none")).resolves.toBeUndefined();
    await expect(deletePdf("none")).resolves.toBeUndefined();
  });

  it("keeps the PDFs of a version-1 database and adds the backup store", async () => {
    const old = await openAtVersion(1, (db) => db.createObjectStore("pdfs"));
    await new Promise<void>((resolve) => {
      const transaction = old.transaction("pdfs", "readwrite");
      transaction.objectStore("pdfs").put(pdf("kept"), "old-entry");
      transaction.oncomplete = () => resolve();
    });
    old.close();
    expect(await (await loadPdf("old-entry"))?.text()).toBe("kept");
    await saveLatestAutoBackup([new TextEncoder().encode("zip")]);
    const upgraded = await openAtVersion(3);
    expect([...upgraded.objectStoreNames].sort()).toEqual([
      "automatic-backup",
      "compressed-entries",
      "pdf-hashes",
      "pdfs",
      "restore-staging",
    ]);
    upgraded.close();
  });

  it("fails every operation on a database of a higher version", async () => {
    (await openAtVersion(4)).close();
    await expect(loadPdf("a")).rejects.toMatchObject({ name: "VersionError" });
    await expect(storePdf("a", pdf("x"))).rejects.toMatchObject({ name: "VersionError" });
  });

  it("rejects when the transaction aborts without an error event, and closes the connection", async () => {
    const originalPut = IDBObjectStore.prototype.put;
    const closeSpy = vi.spyOn(IDBDatabase.prototype, "close");
    const putSpy = vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, ...args) {
      const request = originalPut.apply(this, args as Parameters<IDBObjectStore["put"]>);
      const transaction = this.transaction;
      request.addEventListener("success", () => transaction.abort());
      return request;
    });
    try {
      await expect(storePdf("a", pdf("x"))).rejects.toMatchObject({ name: "AbortError" });
      expect(closeSpy).toHaveBeenCalled();
    } finally {
      putSpy.mockRestore();
      closeSpy.mockRestore();
    }
    await expect(loadPdf("a")).resolves.toBeUndefined();
  });

  it("rejects a value that cannot be stored and writes nothing", async () => {
    await expect(storePdf("a", (() => 1) as unknown as Blob, "hash")).rejects.toMatchObject({ name: "DataCloneError" });
    await expect(loadPdf("a")).resolves.toBeUndefined();
  });
});

describe("latest automatic backup", () => {
  const bytes = (text: string) => new TextEncoder().encode(text);

  it("keeps only the second of two saves, with its own time", async () => {
    expect(await loadLatestAutoBackup()).toBeUndefined();
    expect(await loadLatestAutoBackupTime()).toBe("");
    vi.useFakeTimers({ toFake: ["Date"] });
    try {
      vi.setSystemTime(new Date("2026-03-01T10:00:00.000Z"));
      await saveLatestAutoBackup([bytes("one")]);
      vi.setSystemTime(new Date("2026-03-01T10:05:00.000Z"));
      await saveLatestAutoBackup([bytes("two")]);
    } finally {
      vi.useRealTimers();
    }
    const latest = await loadLatestAutoBackup();
    expect(latest?.savedAt).toBe("2026-03-01T10:05:00.000Z");
    expect(await loadLatestAutoBackupTime()).toBe("2026-03-01T10:05:00.000Z");
    expect(latest?.file.type).toBe("application/zip");
    expect(await latest?.file.text()).toBe("two");
  });

  it("is put together from its own bytes and the cached entries it refers to", async () => {
    await saveCompressedEntry("h1", { crc32: 0, size: 3, compressedSize: 3, data: new Blob(["PDF"]) });
    await saveLatestAutoBackup([bytes("<"), { compressedEntry: "h1" }, bytes(">")]);
    expect(await (await loadLatestAutoBackup())?.file.text()).toBe("<PDF>");
  });

  it("is refused, keeping the previous one, when an entry it refers to is not cached", async () => {
    await saveLatestAutoBackup([bytes("previous")]);
    await expect(saveLatestAutoBackup([bytes("<"), { compressedEntry: "gone" }])).rejects.toThrow(
      "自動バックアップに含まれるPDFの圧縮データが見つかりません",
    );
    expect(await (await loadLatestAutoBackup())?.file.text()).toBe("previous");
  });

  it("still reads a backup stored whole by an earlier version", async () => {
    await writeValue("automatic-backup", (store) =>
      store.put({ file: new Blob(["whole"]), savedAt: "2026-01-01T00:00:00.000Z" }, "latest"),
    );
    const latest = await loadLatestAutoBackup();
    expect([latest?.savedAt, await latest?.file.text()]).toEqual(["2026-01-01T00:00:00.000Z", "whole"]);
    expect(await loadLatestAutoBackupTime()).toBe("2026-01-01T00:00:00.000Z");
  });
});

interface FolderBehaviour {
  query: PermissionState;
  request: PermissionState | Error;
  files: Map<string, string>;
  writeFails?: boolean;
}

const behaviours = new WeakMap<FakeFolder, FolderBehaviour>();

/**
 * A directory handle as the host's folder service hands it out: its methods live on the
 * prototype, so its structured clone is the plain record {kind, id, name}.
 */
class FakeFolder {
  readonly kind = "sorvane-folder";
  constructor(
    readonly id: string,
    readonly name: string,
  ) {}
  private get behaviour(): FolderBehaviour {
    return behaviours.get(this)!;
  }
  async queryPermission() {
    return this.behaviour.query;
  }
  async requestPermission() {
    const { request } = this.behaviour;
    if (request instanceof Error) throw request;
    return request;
  }
  async getFileHandle(name: string, options: { create?: boolean }) {
    const behaviour = this.behaviour;
    if (!behaviour.files.has(name) && !options.create) throw new DOMException("missing", "NotFoundError");
    return {
      createWritable: async (writableOptions: { keepExistingData?: boolean }) => {
        let content = writableOptions.keepExistingData ? (behaviour.files.get(name) ?? "") : "";
        return {
          write: async (blob: Blob) => {
            if (behaviour.writeFails) throw new DOMException("disk full", "QuotaExceededError");
            content += await blob.text();
          },
          close: async () => void behaviour.files.set(name, content),
        };
      },
    };
  }
}

function installFolderService(behaviour: FolderBehaviour) {
  const folders = new Map<string, FakeFolder>();
  Object.assign(globalThis, {
    showDirectoryPicker: async (options: { mode: string }) => {
      expect(options).toEqual({ mode: "readwrite" });
      const folder = new FakeFolder(`f${folders.size}`, `Backups${folders.size}`);
      behaviours.set(folder, behaviour);
      folders.set(folder.id, folder);
      return folder;
    },
    __SORVANE_FOLDERS__: {
      revive: (stored: { kind: string; id: string }) => {
        expect(stored).not.toBeInstanceOf(FakeFolder);
        expect(stored.kind).toBe("sorvane-folder");
        return folders.get(stored.id);
      },
    },
  });
}

describe("backup folder", () => {
  afterEach(() => {
    const global = globalThis as Record<string, unknown>;
    delete global.showDirectoryPicker;
    delete global.__SORVANE_FOLDERS__;
  });

  it("without a chosen folder gives no name and writes nothing", async () => {
    const files = new Map<string, string>();
    installFolderService({ query: "granted", request: "granted", files });
    expect(await getBackupFolderName()).toBe("");
    expect(await writeAutoBackupToFolder(new Blob(["zip"]))).toBe(false);
    expect(files.size).toBe(0);
  });

  it("fails with the message when there is no directory picker, storing nothing", async () => {
    await expect(chooseBackupFolder()).rejects.toThrow(noFolderPickerMessage);
    expect(await getBackupFolderName()).toBe("");
  });

  it("stores the chosen folder, replacing the earlier one, and writes the backup file whole", async () => {
    const files = new Map([[autoBackupFileName, "an older and much longer backup"]]);
    installFolderService({ query: "granted", request: "denied", files });
    expect(await chooseBackupFolder()).toBe("Backups0");
    expect(await chooseBackupFolder()).toBe("Backups1");
    expect(await getBackupFolderName()).toBe("Backups1");
    expect(await writeAutoBackupToFolder(new Blob(["zip"]))).toBe(true);
    expect(files.get(autoBackupFileName)).toBe("zip");
  });

  it("asks when the permission is only promptable", async () => {
    const files = new Map<string, string>();
    installFolderService({ query: "prompt", request: "granted", files });
    await chooseBackupFolder();
    expect(await writeAutoBackupToFolder(new Blob(["zip"]))).toBe(true);
    expect(files.get(autoBackupFileName)).toBe("zip");
  });

  it("fails with the message when the chosen folder is not granted, writing nothing", async () => {
    const files = new Map<string, string>();
    installFolderService({ query: "prompt", request: "denied", files });
    await chooseBackupFolder();
    await expect(writeAutoBackupToFolder(new Blob(["zip"]))).rejects.toThrow(folderNotWritableMessage);
    expect(files.size).toBe(0);
  });

  it("passes on a refused permission request and a failed write", async () => {
    const files = new Map<string, string>();
    const behaviour: FolderBehaviour = { query: "prompt", request: new DOMException("no user activation", "SecurityError"), files };
    installFolderService(behaviour);
    await chooseBackupFolder();
    await expect(writeAutoBackupToFolder(new Blob(["zip"]))).rejects.toMatchObject({ name: "SecurityError" });
    Object.assign(behaviour, { query: "granted", writeFails: true });
    await expect(writeAutoBackupToFolder(new Blob(["zip"]))).rejects.toMatchObject({ name: "QuotaExceededError" });
  });
});

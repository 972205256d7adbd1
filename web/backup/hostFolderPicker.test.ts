// @vitest-environment jsdom
import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it, vi } from "vitest";
// The page script the desktop host injects before the interface's own scripts.
import pickerScript from "../../src/folders/page/folder_picker.js?raw";
import { autoBackupFileName, chooseBackupFolder, getBackupFolderName, writeAutoBackupToFolder } from "../store/fileStore";


type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

interface PickerWindow {
  showDirectoryPicker?: (options?: unknown) => Promise<FolderLike>;
  __SORVANE_FOLDERS__?: { revive(stored: unknown): unknown };
  __SORVANE_BRIDGE__?: { invoke: Invoke };
}

interface FolderLike {
  kind: string;
  name: string;
  queryPermission(descriptor: unknown): Promise<string>;
  requestPermission(descriptor: unknown): Promise<string>;
  getFileHandle(name: string, options?: { create?: boolean }): Promise<{ createWritable(): Promise<Writable> }>;
}

interface Writable {
  write(data: unknown): Promise<void>;
  close(): Promise<void>;
}

const page = window as unknown as PickerWindow;

interface OpenWrite {
  id: string;
  name: string;
  pieces: string[];
}

/**
 * A host that knows one folder and keeps what was written into it once committed; `failAppend`
 * makes that append fail as a full disk would. `written` holds every committed file, `pieceSizes`
 * the size of every piece the page sent.
 */
function fakeHost(options: { choose?: () => Promise<unknown>; failAppend?: number } = {}) {
  const written: Array<{ id: string; name: string; bytes: string }> = [];
  const pieceSizes: number[] = [];
  const open = new Map<string, OpenWrite>();
  const aborted: string[] = [];
  const invoke = vi.fn<Invoke>(async (command, args) => {
    switch (command) {
      case "plugin:folders|choose":
        return options.choose ? options.choose() : { id: "f-1", name: "バックアップ" };
      case "plugin:folders|query":
        return args.id === "f-1" ? "granted" : "denied";
      case "plugin:folders|write":
        return writeStep(args);
      default:
        throw new Error(`Command ${command} not found`);
    }
  });
  function writeStep(args: Record<string, unknown>): unknown {
    const write = open.get(String(args.writeId));
    switch (args.step) {
      case "open":
        open.set(`w-${open.size}`, { id: String(args.id), name: String(args.name), pieces: [] });
        return `w-${open.size - 1}`;
      case "append": {
        // jsdom's own atob is far too slow for pieces of megabytes.
        const piece = Buffer.from(String(args.base64), "base64").toString("latin1");
        pieceSizes.push(piece.length);
        if (pieceSizes.length === options.failAppend) throw "ファイルを書き込めませんでした: No space left on device";
        write!.pieces.push(piece);
        return true;
      }
      case "commit":
        written.push({ id: write!.id, name: write!.name, bytes: write!.pieces.join("") });
        return true;
      case "abort":
        aborted.push(String(args.writeId));
        return true;
    }
    throw new Error(`unknown step ${String(args.step)}`);
  }
  return { invoke, written, pieceSizes, aborted };
}

function loadPicker(host: ReturnType<typeof fakeHost>, existingPicker?: PickerWindow["showDirectoryPicker"]) {
  delete page.showDirectoryPicker;
  delete page.__SORVANE_FOLDERS__;
  if (existingPicker) page.showDirectoryPicker = existingPicker;
  page.__SORVANE_BRIDGE__ = { invoke: host.invoke };
  new Function(pickerScript)();
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

describe("choosing a folder", () => {
  it("asks the host and yields a directory handle with the folder's name", async () => {
    const host = fakeHost();
    loadPicker(host);
    const folder = await page.showDirectoryPicker!({ mode: "readwrite" });
    expect(host.invoke).toHaveBeenCalledWith("plugin:folders|choose", {});
    expect([folder.kind, folder.name]).toEqual(["directory", "バックアップ"]);
  });

  it("turns a cancelled chooser into an AbortError and passes other failures on", async () => {
    loadPicker(fakeHost({ choose: () => Promise.reject("cancelled") }));
    await expect(page.showDirectoryPicker!()).rejects.toMatchObject({ name: "AbortError", message: "選択できませんでした" });
    loadPicker(fakeHost({ choose: () => Promise.reject("フォルダーを開けません") }));
    await expect(page.showDirectoryPicker!()).rejects.toThrow("フォルダーを開けません");
  });

  it("leaves a picker the web view already has in place", () => {
    const native = vi.fn();
    loadPicker(fakeHost(), native);
    expect(page.showDirectoryPicker).toBe(native);
  });
});

describe("writing into the folder", () => {
  it("answers permissions from the host and sends the content on close", async () => {
    const host = fakeHost();
    loadPicker(host);
    const folder = await page.showDirectoryPicker!();
    expect(await folder.queryPermission({ mode: "readwrite" })).toBe("granted");
    expect(await folder.requestPermission({ mode: "readwrite" })).toBe("granted");

    const file = await folder.getFileHandle("backup.zip", { create: true });
    const writable = await file.createWritable();
    await writable.write(new Blob(["PK\u0003\u0004"]));
    await writable.write(new Uint8Array([0, 255, 10]).buffer);
    expect(host.written).toEqual([]);
    await writable.close();
    expect(host.written).toEqual([{ id: "f-1", name: "backup.zip", bytes: "PK\u0003\u0004\u0000\u00ff\n" }]);
    await expect(writable.write(new Blob(["more"]))).rejects.toThrow(TypeError);
    const other = await file.createWritable();
    await expect(other.write({ type: "write", data: "x" })).rejects.toThrow(TypeError);
    await expect(writable.close()).rejects.toThrow(TypeError);
    expect(host.written).toHaveLength(1);
  });

  it("sends a large content in pieces of 4 MiB and commits it once", async () => {
    const host = fakeHost();
    loadPicker(host);
    const folder = await page.showDirectoryPicker!();
    const writable = await (await folder.getFileHandle("big.zip", { create: true })).createWritable();
    const content = new Uint8Array(9 * 1024 * 1024).map((_, i) => i % 251);
    await writable.write(new Blob([content]));
    await writable.close();
    expect(host.pieceSizes).toEqual([4 * 1024 * 1024, 4 * 1024 * 1024, 1024 * 1024]);
    expect(host.written).toHaveLength(1);
    expect(host.written[0].bytes === Buffer.from(content).toString("latin1")).toBe(true);
  });

  it("aborts the write and fails with the host's reason when a piece cannot be written", async () => {
    const host = fakeHost({ failAppend: 2 });
    loadPicker(host);
    const folder = await page.showDirectoryPicker!();
    const writable = await (await folder.getFileHandle("big.zip", { create: true })).createWritable();
    await writable.write(new Blob([new Uint8Array(9 * 1024 * 1024)]));
    await expect(writable.close()).rejects.toThrow("ファイルを書き込めませんでした: No space left on device");
    expect(host.written).toEqual([]);
    expect(host.aborted).toEqual(["w-0"]);
  });

  it.each(["", ".", "..", "../x.zip", "a/b.zip", "a\\b.zip", "x..zip", "nul\u0000.zip"])(
    "refuses the file name %j without asking the host",
    async (name) => {
      const host = fakeHost();
      loadPicker(host);
      const folder = await page.showDirectoryPicker!();
      host.invoke.mockClear();
      await expect(folder.getFileHandle(name, { create: true })).rejects.toThrow(TypeError);
      expect(host.invoke).not.toHaveBeenCalled();
    },
  );
});

describe("keeping the folder across restarts", () => {
  it("stores as a plain record that revive turns back into a working handle", async () => {
    const host = fakeHost();
    loadPicker(host);
    const folder = await page.showDirectoryPicker!();
    const stored = structuredClone(folder);
    expect(stored).toEqual({ kind: "directory", id: "f-1", name: "バックアップ" });

    const revived = page.__SORVANE_FOLDERS__!.revive(stored) as FolderLike;
    expect(revived.name).toBe("バックアップ");
    expect(await revived.queryPermission({ mode: "readwrite" })).toBe("granted");
    const legacy = page.__SORVANE_FOLDERS__!.revive({ kind: "sorvane-folder", id: "f-1", name: "古い" }) as FolderLike;
    expect(await legacy.requestPermission({ mode: "readwrite" })).toBe("granted");
  });

  it.each([undefined, null, "text", { kind: "file", id: "f", name: "n" }, { kind: "directory", name: "no id" }])(
    "revives %j as it is",
    (value) => {
      loadPicker(fakeHost());
      expect(page.__SORVANE_FOLDERS__!.revive(value)).toBe(value);
    },
  );

  it("lets the file store choose a folder and write the automatic backup there after a restart", async () => {
    const host = fakeHost();
    loadPicker(host);
    expect(await getBackupFolderName()).toBe("");
    expect(await chooseBackupFolder()).toBe("バックアップ");

    // A restart: a fresh page script over the same IndexedDB.
    loadPicker(host);
    expect(await getBackupFolderName()).toBe("バックアップ");
    expect(await writeAutoBackupToFolder(new Blob(["PK zip bytes"]))).toBe(true);
    expect(host.written).toEqual([{ id: "f-1", name: autoBackupFileName, bytes: "PK zip bytes" }]);
  });

  it("writes nothing into a folder the host no longer grants", async () => {
    const host = fakeHost({ choose: async () => ({ id: "gone", name: "消えたフォルダー" }) });
    loadPicker(host);
    await chooseBackupFolder();
    expect(await writeAutoBackupToFolder(new Blob(["zip"]))).toBe(false);
    expect(host.written).toEqual([]);
  });
});

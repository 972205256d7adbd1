// @vitest-environment jsdom
import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it, vi } from "vitest";
// The page script the desktop host injects before the interface's own scripts.
import pickerScript from "../../src/folders/page/folder_picker.js?raw";
import {
  autoBackupFileName,
  chooseBackupFolder,
  folderNotWritableMessage,
  getBackupFolderName,
  writeAutoBackupToFolder,
} from "../store/fileStore";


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
}

/** The page's object addresses, which jsdom does not make itself. */
const objects = new Map<string, Blob>();
let lastObject = 0;
Object.assign(URL, {
  createObjectURL: (blob: Blob) => {
    const address = `blob:sorvane://localhost/${++lastObject}`;
    objects.set(address, blob);
    return address;
  },
  revokeObjectURL: (address: string) => objects.delete(address),
});

/**
 * A host that knows one folder and keeps what was copied into it from the page's object address;
 * `failCopy` makes the copy fail as a full disk would. `written` holds every file put in place.
 */
function fakeHost(options: { choose?: () => Promise<unknown>; failCopy?: boolean } = {}) {
  const written: Array<{ id: string; name: string; bytes: string }> = [];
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
  async function writeStep(args: Record<string, unknown>): Promise<unknown> {
    const write = open.get(String(args.writeId));
    switch (args.step) {
      case "open":
        open.set(`w-${open.size}`, { id: String(args.id), name: String(args.name) });
        return `w-${open.size - 1}`;
      case "copy": {
        const source = objects.get(String(args.url));
        if (!write || !source) throw "この書き込みは既に終わっています";
        if (options.failCopy) throw "フォルダーへのコピーに失敗しました: No space left on device";
        const bytes = Buffer.from(await source.arrayBuffer());
        if (bytes.length !== args.size) throw "ファイルが途中までしか書き込まれませんでした";
        written.push({ id: write.id, name: write.name, bytes: bytes.toString("latin1") });
        open.delete(String(args.writeId));
        return true;
      }
      case "abort":
        aborted.push(String(args.writeId));
        return true;
    }
    throw new Error(`unknown step ${String(args.step)}`);
  }
  return { invoke, written, aborted };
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

  it("hands a large content over as one object address and lets go of it afterwards", async () => {
    const host = fakeHost();
    loadPicker(host);
    const folder = await page.showDirectoryPicker!();
    const writable = await (await folder.getFileHandle("big.zip", { create: true })).createWritable();
    const content = new Uint8Array(9 * 1024 * 1024).map((_, i) => i % 251);
    await writable.write(new Blob([content.subarray(0, 5)]));
    await writable.write(new Blob([content.subarray(5)]));
    await writable.close();
    const steps = host.invoke.mock.calls.filter(([command]) => command === "plugin:folders|write").map(([, args]) => args.step);
    expect(steps).toEqual(["open", "copy"]);
    expect(host.written).toHaveLength(1);
    expect(host.written[0].bytes === Buffer.from(content).toString("latin1")).toBe(true);
    expect(objects.size).toBe(0);
  });

  it("aborts the write and fails with the host's reason when the copy fails", async () => {
    const host = fakeHost({ failCopy: true });
    loadPicker(host);
    const folder = await page.showDirectoryPicker!();
    const writable = await (await folder.getFileHandle("big.zip", { create: true })).createWritable();
    await writable.write(new Blob([new Uint8Array(1024)]));
    await expect(writable.close()).rejects.toThrow("フォルダーへのコピーに失敗しました: No space left on device");
    expect(host.written).toEqual([]);
    expect(host.aborted).toEqual(["w-0"]);
    expect(objects.size).toBe(0);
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

  it("writes nothing into a folder the host no longer grants, and says so", async () => {
    const host = fakeHost({ choose: async () => ({ id: "gone", name: "消えたフォルダー" }) });
    loadPicker(host);
    expect(await writeAutoBackupToFolder(new Blob(["zip"]))).toBe(false);  // none chosen: nothing to say
    await chooseBackupFolder();
    await expect(writeAutoBackupToFolder(new Blob(["zip"]))).rejects.toThrow(folderNotWritableMessage);
    expect(host.written).toEqual([]);
  });
});

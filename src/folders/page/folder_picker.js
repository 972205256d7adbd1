// Folder access for the web view, which has no directory picker of its own: a small stand-in for
// showDirectoryPicker and the handles it yields, backed by the host's folder commands. The host
// injects this script at document start, before the interface's own scripts.
(() => {
  "use strict";

  const storedKind = "sorvane-folder";

  function invoke(command, args) {
    const bridge = window.__SORVANE_BRIDGE__;
    if (!bridge) return Promise.reject(new Error("フォルダーへの書き込みにはSorvaneのアプリが必要です"));
    return bridge.invoke(command, args);
  }

  function errorText(error) {
    return error instanceof Error ? error.message : String(error);
  }

  // The host refuses such names too; failing here keeps the page's error close to its cause.
  function checkFileName(name) {
    if (typeof name !== "string" || name === "" || /[\\/\0]/.test(name) || name === "." || name.includes("..")) {
      throw new TypeError(`使用できないファイル名です: ${name}`);
    }
  }

  function hostError(error) {
    return error instanceof Error ? error : new Error(errorText(error));
  }

  // Collects what is written and hands it to the host on close as an object address: the host
  // copies the bytes from there into a temporary file that replaces the file in the folder only
  // once all of it arrived. No byte passes through a script.
  class FolderWritable {
    #folderId;
    #name;
    #parts = [];
    #closed = false;

    constructor(folderId, name) {
      this.#folderId = folderId;
      this.#name = name;
    }

    async write(data) {
      if (this.#closed) throw new TypeError("書き込みは既に閉じられています");
      if (!(data instanceof Blob || data instanceof ArrayBuffer || ArrayBuffer.isView(data) || typeof data === "string")) {
        throw new TypeError("書き込めるのはBlob、バイト列または文字列だけです");
      }
      this.#parts.push(data instanceof Blob ? data : new Blob([data]));
    }

    async close() {
      if (this.#closed) throw new TypeError("書き込みは既に閉じられています");
      this.#closed = true;
      const whole = new Blob(this.#parts);
      this.#parts = [];
      let writeId;
      let address;
      try {
        writeId = await invoke("plugin:folders|write", { step: "open", id: this.#folderId, name: this.#name });
        address = URL.createObjectURL(whole);
        await invoke("plugin:folders|write", { step: "copy", writeId, url: address, size: whole.size });
      } catch (error) {
        if (writeId !== undefined) invoke("plugin:folders|write", { step: "abort", writeId }).catch(() => {});
        throw hostError(error);
      } finally {
        if (address) URL.revokeObjectURL(address);
      }
    }

    async abort() {
      this.#closed = true;
      this.#parts = [];
    }
  }

  class FolderFileHandle {
    #folderId;

    constructor(folderId, name) {
      this.#folderId = folderId;
      this.kind = "file";
      this.name = name;
    }

    async createWritable() {
      return new FolderWritable(this.#folderId, this.name);
    }
  }

  // Its own enumerable fields are plain data, so IndexedDB stores it as a record that revive()
  // turns back into a handle after a restart.
  class FolderHandle {
    constructor(id, name) {
      this.kind = "directory";
      this.id = id;
      this.name = name;
    }

    async queryPermission() {
      return invoke("plugin:folders|query", { id: this.id });
    }

    // The host grants exactly the folders the user chose, so there is nothing to ask again.
    async requestPermission() {
      return invoke("plugin:folders|query", { id: this.id });
    }

    async getFileHandle(name, options = {}) {
      checkFileName(name);
      if (!options.create) {
        throw new DOMException("既存ファイルの読み取りには対応していません", "NotSupportedError");
      }
      return new FolderFileHandle(this.id, name);
    }
  }

  async function chooseFolder() {
    if (navigator.userActivation && !navigator.userActivation.isActive) {
      throw new DOMException("フォルダーの選択はクリックの中でのみ行えます", "NotAllowedError");
    }
    let chosen;
    try {
      chosen = await invoke("plugin:folders|choose", {});
    } catch (error) {
      if (errorText(error) === "cancelled") throw new DOMException("選択できませんでした", "AbortError");
      throw hostError(error);
    }
    return new FolderHandle(chosen.id, chosen.name);
  }

  function isStoredFolder(value) {
    return (
      typeof value === "object" &&
      value !== null &&
      (value.kind === storedKind || value.kind === "directory") &&
      typeof value.id === "string" &&
      typeof value.name === "string"
    );
  }

  window.__SORVANE_FOLDERS__ = {
    revive(stored) {
      if (stored instanceof FolderHandle || !isStoredFolder(stored)) return stored;
      return new FolderHandle(stored.id, stored.name);
    },
  };

  if (typeof window.showDirectoryPicker !== "function") {
    window.showDirectoryPicker = chooseFolder;
  }
})();

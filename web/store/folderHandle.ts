/**
 * A folder handle as read back from IndexedDB. Inside the host the handle is stored as a plain
 * record that the host's folder service turns back into a handle; elsewhere it is already one.
 */
export function reviveFolderHandle(stored: unknown): unknown {
  const folders = typeof window === "undefined" ? undefined : window.__SORVANE_FOLDERS__;
  return folders ? folders.revive(stored) : stored;
}

/**
 * A folder handle as read back from IndexedDB. Inside the host the handle is stored as a plain
 * record that the host's folder service turns back into a handle; elsewhere it is already one.
 */
export function reviveFolderHandle(stored: unknown): unknown {
  const folders = (globalThis as { __SORVANE_FOLDERS__?: Window["__SORVANE_FOLDERS__"] }).__SORVANE_FOLDERS__;
  return folders ? folders.revive(stored) : stored;
}

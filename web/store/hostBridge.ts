/** The desktop host's command bridge; its presence means the interface runs inside the host. */
export interface HostBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

/** Revives a folder handle that came back from IndexedDB as a plain record. */
export interface HostFolderReviver {
  revive(stored: unknown): unknown;
}

declare global {
  interface Window {
    __SORVANE_BRIDGE__?: HostBridge;
    __SORVANE_FOLDERS__?: HostFolderReviver;
  }
}

/** The host asks on the document before it closes the window; a listener that cancels it is heard. */
export const hostClosingEvent = "sorvane-closing";
/** Dispatched on the document once what was to be stored before closing is stored. */
export const hostMayCloseEvent = "sorvane-closable";

export function hostBridge(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__SORVANE_BRIDGE__;
}

const objectUrlLifetimeMs = 30000;

/** Offers the blob as a download; the host saves anchor downloads into the user's download folder. */
export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const anchor = document.createElement("a");
  anchor.href = url;
  anchor.download = fileName;
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), objectUrlLifetimeMs);
}

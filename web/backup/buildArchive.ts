import JSZip from "jszip";
import { loadPdf } from "../store/fileStore";
import type { AppState, BackupManifest } from "../store/types";
import { toJsonText } from "./jsonText";

export const manifestEntryName = "sorvane-data.json";
export const pdfFolderName = "pdfs/";

export function pdfEntryName(referenceId: string): string {
  return `${pdfFolderName}${referenceId}.pdf`;
}

/** The whole library with every stored PDF as one ZIP archive. Reads the file store, changes nothing. */
export async function buildBackupZip(state: AppState): Promise<Blob> {
  const manifest: BackupManifest = {
    version: 1,
    exportedAt: new Date().toISOString(),
    references: state.references,
    templates: state.templates,
    settings: state.settings,
  };
  const zip = new JSZip();
  zip.file(manifestEntryName, toJsonText(manifest));
  zip.file(pdfFolderName, null, { dir: true });
  for (const ref of state.references) {
    const pdf = await loadPdf(ref.id);
    // JSZip reads Blob inputs through FileReader, which not every runtime has; bytes work everywhere.
    if (pdf) zip.file(pdfEntryName(ref.id), new Uint8Array(await pdf.arrayBuffer()));
  }
  return zip.generateAsync({
    type: "blob",
    mimeType: "application/zip",
    compression: "DEFLATE",
    compressionOptions: { level: 6 },
  });
}

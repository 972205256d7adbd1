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
  return generateBlob(zip);
}

const foldBytes = 8 * 1024 * 1024;

// JSZip's own Blob output keeps every chunk until the end and then copies them all into the Blob;
// folding the chunks into Blobs as they come holds one copy of the archive instead of two.
function generateBlob(zip: JSZip): Promise<Blob> {
  return new Promise((resolve, reject) => {
    const parts: Blob[] = [];
    let chunks: Uint8Array<ArrayBuffer>[] = [];
    let chunkBytes = 0;
    const fold = () => {
      parts.push(new Blob(chunks));
      chunks = [];
      chunkBytes = 0;
    };
    zip
      .generateInternalStream({ type: "uint8array", compression: "DEFLATE", compressionOptions: { level: 6 } })
      .on("data", (chunk) => {
        chunks.push(chunk as Uint8Array<ArrayBuffer>);
        chunkBytes += chunk.length;
        if (chunkBytes >= foldBytes) fold();
      })
      .on("error", reject)
      .on("end", () => {
        fold();
        resolve(new Blob(parts, { type: "application/zip" }));
      })
      .resume();
  });
}

import { nextTask } from "../store/pause";
import type { BackupManifest } from "../store/types";

// How long a slice of entries holds the page's thread; input that comes meanwhile waits for it.
const sliceMs = 3;

function member(key: string, text: string, first: boolean): string {
  return `${first ? "" : ","}\n  ${JSON.stringify(key)}: ${text}`;
}

// JSON text never holds a raw line end inside a string, so every line end is one of the layout's.
function nested(value: unknown, indent: string): string | undefined {
  return JSON.stringify(value, null, 2)?.replace(/\n/g, `\n${indent}`);
}

/**
 * Exactly `JSON.stringify(manifest, null, 2)` as a Blob, made a slice of entries at a time so that
 * a library of tens of thousands of entries never holds the page's thread for long; `between`
 * gives the thread back between two slices.
 */
export async function manifestText(manifest: BackupManifest, between = nextTask, sliceBudgetMs = sliceMs): Promise<Blob> {
  const parts: Blob[] = [];
  let sliceStarted = performance.now();
  let text = "{";
  let first = true;
  for (const [key, value] of Object.entries(manifest)) {
    if (key === "references" && Array.isArray(value) && value.length > 0) {
      text += member(key, "[", first);
      for (let index = 0; index < value.length; index++) {
        text += `${index === 0 ? "" : ","}\n    ${nested(value[index], "    ") ?? "null"}`;
        if (performance.now() - sliceStarted >= sliceBudgetMs) {
          parts.push(new Blob([text]));
          text = "";
          await between();
          sliceStarted = performance.now();
        }
      }
      text += "\n  ]";
    } else {
      const valueText = nested(value, "  ");
      if (valueText === undefined) continue;
      text += member(key, valueText, first);
    }
    first = false;
  }
  parts.push(new Blob([first ? "{}" : `${text}\n}`]));
  return new Blob(parts);
}

import type { Reference } from "../store/types";
import { toJsonText } from "./jsonText";

export function buildJsonExport(references: Reference[]): Blob {
  return new Blob([toJsonText(references)], { type: "application/json;charset=utf-8" });
}

const csvColumns: ReadonlyArray<readonly [string, (ref: Reference) => unknown]> = [
  ["タイトル", (ref) => ref.title],
  ["著者", (ref) => (ref.authors ?? []).map((author) => author.displayName).join("・")],
  ["発行年", (ref) => ref.year],
  ["掲載誌", (ref) => ref.journal],
  ["巻", (ref) => ref.volume],
  ["号", (ref) => ref.issue],
  ["掲載ページ", (ref) => ref.pages],
  ["DOI", (ref) => ref.doi],
  ["出版社", (ref) => ref.publisher],
  ["URL", (ref) => ref.url],
  ["タグ", (ref) => (ref.tags ?? []).join(" / ")],
  ["メモ", (ref) => ref.memo],
];

function csvCell(value: unknown): string {
  const text = value === undefined || value === null ? "" : String(value);
  return `"${text.replaceAll('"', '""')}"`;
}

function buildCsvText(references: Reference[]): string {
  const header = csvColumns.map(([title]) => csvCell(title)).join(",");
  const rows = references.map((ref) => csvColumns.map(([, valueOf]) => csvCell(valueOf(ref))).join(","));
  return "\uFEFF" + [header, ...rows].join("\r\n");
}

export function buildCsvExport(references: Reference[]): Blob {
  return new Blob([buildCsvText(references)], { type: "text/csv;charset=utf-8" });
}

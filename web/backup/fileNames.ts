export const backupFileBaseName = "Sorvane-meridane-quorvel-backup";

/** The current UTC date as YYYY-MM-DD. */
export function todayStamp(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

export function backupFileName(stamp: string): string {
  return `${backupFileBaseName}-${stamp}.zip`;
}

export function jsonExportFileName(stamp: string): string {
  return `Sorvane-references-${stamp}.json`;
}

export function csvExportFileName(stamp: string): string {
  return `Sorvane-references-${stamp}.csv`;
}

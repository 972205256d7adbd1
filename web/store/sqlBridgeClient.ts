import { hostBridge } from "./hostBridge";

function bridge() {
  const found = hostBridge();
  if (!found) throw new Error("デスクトップアプリの外ではデータベースを使えません");
  return found;
}

export async function loadDatabase(url: string): Promise<string> {
  return String(await bridge().invoke("plugin:sql|load", { db: url }));
}

/** Resolves to the number of rows the statement changed. */
export async function executeStatement(db: string, query: string, values: unknown[]): Promise<number> {
  const result = await bridge().invoke("plugin:sql|execute", { db, query, values });
  const changed = (result as { rowsAffected?: unknown } | null)?.rowsAffected;
  return typeof changed === "number" ? changed : 0;
}

export async function selectRows(db: string, query: string, values: unknown[]): Promise<Record<string, unknown>[]> {
  const rows = await bridge().invoke("plugin:sql|select", { db, query, values });
  return Array.isArray(rows) ? rows : [];
}

export async function closeDatabase(): Promise<void> {
  await bridge().invoke("plugin:sql|close", {});
}

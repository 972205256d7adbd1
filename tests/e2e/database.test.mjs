// The database file beside the web view's storage: created on first use, mirrored after every save.
import assert from "node:assert/strict";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { queryDatabase } from "./sqlite.mjs";
import { freshFolders, launchApp } from "./webdriver.mjs";

const stateKey = "sorvane-meridane-quorvel-v1";

describe("the database file", () => {
  const folders = freshFolders();
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    app = await launchApp({ folders });
  });
  after(async () => {
    await app?.quit();
    folders.remove();
  });

  test("holds the six tables and exactly the local-storage document once the interface has started", async () => {
    const file = join(folders.config, "sorvane.db");
    const deadline = Date.now() + 15000;
    let rows = [];
    while (Date.now() < deadline) {
      if (existsSync(file)) {
        rows = queryDatabase(file, "SELECT key, value FROM app_settings WHERE key = 'application_state'");
        if (rows.length) break;
      }
      await new Promise((r) => setTimeout(r, 200));
    }
    assert.equal(rows.length, 1);
    const stored = await app.execute((key) => localStorage.getItem(key), stateKey);
    assert.equal(rows[0][1], stored);
    const tables = queryDatabase(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name").map((r) => r[0]);
    for (const table of ["app_settings", "contributors", "extraction_candidates", "references_data", "search_results", "templates"]) {
      assert.ok(tables.includes(table), `${table} in ${tables}`);
    }
    for (const table of ["contributors", "extraction_candidates", "references_data", "search_results", "templates"]) {
      assert.deepEqual(queryDatabase(file, `SELECT count(*) FROM ${table}`), [[0]]);
    }
  });

  test("takes load, execute and close from the page, binding values as text", async () => {
    const answer = await app.executeAsync(async () => {
      const bridge = window.__SORVANE_BRIDGE__;
      const db = await bridge.invoke("plugin:sql|load", { db: "sqlite:sorvane.db" });
      const written = await bridge.invoke("plugin:sql|execute", {
        db,
        query: "INSERT INTO app_settings (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        values: ["e2e-probe", "'); DROP TABLE app_settings; --"],
      });
      const closed = await bridge.invoke("plugin:sql|close", { db });
      return { db, written, closed };
    });
    assert.equal(answer.db, "sqlite:sorvane.db");
    assert.equal(answer.written.rowsAffected, 1);
    const rows = queryDatabase(join(folders.config, "sorvane.db"), "SELECT value FROM app_settings WHERE key = 'e2e-probe'");
    assert.deepEqual(rows, [["'); DROP TABLE app_settings; --"]]);
  });

  test("stores a multi-megabyte document sent through the bridge unchanged", async () => {
    const length = await app.executeAsync(async () => {
      const bridge = window.__SORVANE_BRIDGE__;
      const text = JSON.stringify({ memo: "文献".repeat(1_500_000) });
      const db = await bridge.invoke("plugin:sql|load", { db: "sqlite:sorvane.db" });
      await bridge.invoke("plugin:sql|execute", {
        db,
        query: "INSERT INTO app_settings (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        values: ["e2e-large", text],
      });
      await bridge.invoke("plugin:sql|close", { db });
      return text.length;
    });
    const rows = queryDatabase(join(folders.config, "sorvane.db"), "SELECT length(value), substr(value, 1, 12) FROM app_settings WHERE key = 'e2e-large'");
    assert.deepEqual(rows, [[length, '{"memo":"文献文']]);
  });
});


// The state document, its database mirror and the file store in the real application.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { closeWindow } from "./servers/pageTools.mjs";
import { queryDatabase } from "./sqlite.mjs";
import { freshFolders, launchApp } from "./webdriver.mjs";

const stateKey = "sorvane-meridane-quorvel-v1";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Reads as an outside tool would, waiting out the host's brief write locks.
function databaseRows(folders) {
  const file = join(folders.config, "sorvane.db");
  if (!existsSync(file)) return {};
  return Object.fromEntries(queryDatabase(file, "SELECT key, value FROM app_settings WHERE key LIKE 'application_state%'"));
}

const localState = (app) =>
  app.execute((key) => ({ text: localStorage.getItem(key), revision: localStorage.getItem(key + "-revision") }), stateKey);

// A memo of three million characters takes WebKit tens of seconds to lay out on a busy machine.
const bigMemoWait = { timeout: 120000 };
const facesWait = { timeout: 400000 };

async function waitForStart(app, wait) {
  await app.waitFor(() => document.querySelector(".busyOverlay, [class*=busy]") === null && document.querySelector("button") !== null, wait);
}

// Types one character at a time, as fast as React re-renders, each keystroke a change of the state.
function typeQuickly(app, text) {
  return app.executeAsync(async (typed) => {
    const area = document.querySelector(".memoCell textarea");
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
    for (const character of typed) {
      setValue.call(area, area.value + character);
      area.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
  }, text);
}

async function addManualEntryAndReturn(app, wait) {
  await app.execute(() => [...document.querySelectorAll("button")].find((b) => b.textContent.includes("手入力で新規作成")).click());
  await sleep(200);
  await app.execute(() => document.querySelector("nav button, aside button").click());
  await app.waitFor(() => document.querySelector(".memoCell textarea") !== null, wait);
}

function descendants(pid) {
  const children = [];
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const text = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim();
    if (text) children.push(...text.split(/\s+/).map(Number));
  }
  return children.flatMap((child) => [child, ...descendants(child)]);
}

describe("state persistence in the host", () => {
  const folders = freshFolders();
  let app;
  after(async () => {
    await app?.quit();
    folders.remove();
  });

  test("the database row holds exactly the local-storage text, also after many quick changes", async () => {
    app = await launchApp({ folders });
    await waitForStart(app);
    await addManualEntryAndReturn(app);
    await typeQuickly(app, "abcdefghijklmnopqrstuvwxyz0123456789");
    await sleep(1500);
    const local = await localState(app);
    const rows = databaseRows(folders);
    assert.equal(JSON.parse(local.text).references[0].memo, "abcdefghijklmnopqrstuvwxyz0123456789");
    assert.equal(rows.application_state, local.text);
    assert.equal(rows.application_state_revision, local.revision);
  });

  test("a kill -9 right after an edit keeps the edit", async () => {
    await typeQuickly(app, "-killed");
    const wanted = "abcdefghijklmnopqrstuvwxyz0123456789-killed";
    for (let i = 0; i < 100 && !databaseRows(folders).application_state?.includes(wanted); i++) await sleep(20);
    const victims = descendants(app.driver.pid);
    for (const pid of victims) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
    await app.quit();
    app = await launchApp({ folders });
    await waitForStart(app);
    await app.waitFor(() => document.querySelector(".memoCell textarea") !== null);
    const memo = await app.execute(() => document.querySelector(".memoCell textarea").value);
    assert.equal(memo, wanted);
  });

  test("a library over the local-storage quota keeps every change across a restart", async () => {
    const big = "日本語の長いメモ。".repeat(330000);
    await app.execute((text) => {
      const area = document.querySelector(".memoCell textarea");
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, text);
      area.dispatchEvent(new Event("input", { bubbles: true }));
    }, big);
    const toast = await app.waitFor(() => document.querySelector(".toast")?.textContent, bigMemoWait);
    assert.match(toast, /データベースファイルに保存/);
    await addManualEntryAndReturn(app, bigMemoWait);
    let rows = {};
    for (let waited = 0; waited < bigMemoWait.timeout; waited += 500) {
      rows = databaseRows(folders);
      if (rows.application_state && JSON.parse(rows.application_state).references.length === 2) break;
      await sleep(500);
    }
    const mirrored = JSON.parse(rows.application_state);
    assert.equal(mirrored.references.length, 2);
    const local = await localState(app);
    assert.notEqual(local.text, rows.application_state);
    assert.ok(Number(rows.application_state_revision) > Number(local.revision));
    await app.quit();
    app = await launchApp({ folders });
    await waitForStart(app, bigMemoWait);
    const after = await app.waitFor(() => {
      const areas = [...document.querySelectorAll(".memoCell textarea")];
      return areas.length === 2 ? areas.map((a) => a.value.length) : null;
    }, bigMemoWait);
    assert.deepEqual(after.sort((a, b) => a - b), [0, big.length]);
  });

  // Over the quota the database holds the only copy, and its write is still under way as the
  // window closes. The faces arriving after start-up each lay the memo of millions of characters
  // out again, which holds the page for seconds (tens on a busy machine, longer than the host
  // waits for a closing page); the change is made once they are all in, so it is the closing
  // that is tried.
  test("a change made just before the window is closed is kept, also over the local-storage quota", async () => {
    await app.waitFor(() => {
      const loaded = [...document.fonts].filter((face) => face.status === "loaded").map((face) => `${face.family} ${face.weight}`);
      return document.fonts.status === "loaded" && new Set(loaded).size === 6;
    }, facesWait);
    await app.execute((text) => {
      const area = [...document.querySelectorAll(".memoCell textarea")].find((each) => each.value === "");
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, text);
      area.dispatchEvent(new Event("input", { bubbles: true }));
    }, "閉じる直前のメモ");
    await closeWindow(app, folders);
    app = await launchApp({ folders });
    await waitForStart(app, bigMemoWait);
    const memos = await app.waitFor(() => {
      const areas = [...document.querySelectorAll(".memoCell textarea")];
      return areas.length === 2 ? areas.map((a) => a.value.slice(0, 20)) : null;
    }, bigMemoWait);
    assert.ok(memos.includes("閉じる直前のメモ"), memos.join(" / "));
  });
});

describe("file store in the host", () => {
  const folders = freshFolders();
  let app;
  after(async () => {
    await app?.quit();
    folders.remove();
  });

  test("a version-1 database keeps its PDFs and gains the backup stores", async () => {
    app = await launchApp({ folders });
    await waitForStart(app);
    await app.executeAsync(async () => {
      const name = "sorvane-meridane-quorvel-files";
      const settle = (request) => new Promise((ok, fail) => ((request.onsuccess = () => ok(request.result)), (request.onerror = () => fail(request.error))));
      // Close the app's connections' successor: delete and recreate as version 1 with one PDF.
      await settle(indexedDB.deleteDatabase(name));
      const open = indexedDB.open(name, 1);
      open.onupgradeneeded = () => open.result.createObjectStore("pdfs");
      const db = await settle(open);
      await new Promise((ok) => {
        const tx = db.transaction("pdfs", "readwrite");
        tx.objectStore("pdfs").put(new Blob(["%PDF-1.4 old"], { type: "application/pdf" }), "old-entry");
        tx.oncomplete = ok;
      });
      db.close();
    });
    // The automatic backup 1.8 s after start opens the store at version 3.
    await app.execute(() => {
      window.reloadPending = true;
      location.reload();
    });
    await app.waitFor(() => window.reloadPending === undefined);
    await waitForStart(app);
    await addManualEntryAndReturn(app);
    for (let i = 0; i < 100; i++) {
      const version = await app.executeAsync(async () => (await indexedDB.databases()).find((d) => d.name === "sorvane-meridane-quorvel-files")?.version);
      if (version === 3) break;
      await sleep(100);
    }
    // The store is at version 3 as soon as the backup opens it; the backup is kept a moment later.
    let state;
    for (let i = 0; i < 100 && !state?.latest; i++) {
      if (state) await sleep(100);
      state = await app.executeAsync(async () => {
        const request = indexedDB.open("sorvane-meridane-quorvel-files");
        const db = await new Promise((ok, fail) => ((request.onsuccess = () => ok(request.result)), (request.onerror = () => fail(request.error))));
        const stores = [...db.objectStoreNames].sort();
        const tx = db.transaction("pdfs");
        const get = tx.objectStore("pdfs").get("old-entry");
        const pdf = await new Promise((ok) => (get.onsuccess = () => ok(get.result)));
        const latest = stores.includes("automatic-backup")
          ? await new Promise((ok) => {
              const g = db.transaction("automatic-backup").objectStore("automatic-backup").get("latest");
              // Kept as pieces: the archive's own bytes and references to cached compressed PDFs.
              const ownBytes = (parts) => parts.reduce((sum, part) => sum + (part instanceof Uint8Array ? part.length : 0), 0);
              g.onsuccess = () => ok(g.result ? { savedAt: g.result.savedAt, size: ownBytes(g.result.parts) } : null);
            })
          : null;
        db.close();
        return { version: db.version, stores, pdf: pdf ? await pdf.text() : null, latest };
      });
    }
    assert.deepEqual({ version: state.version, stores: state.stores, pdf: state.pdf }, {
      version: 3,
      stores: ["automatic-backup", "compressed-entries", "pdf-hashes", "pdfs", "restore-staging"],
      pdf: "%PDF-1.4 old",
    });
    assert.ok(state.latest && state.latest.size > 0, JSON.stringify(state.latest));
  });
});

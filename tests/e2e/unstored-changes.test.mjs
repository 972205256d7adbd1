// Changes that cannot be stored are never lost in silence: a full disk, another program writing
// the library, a crafted backup.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { closeSync, openSync, rmSync, writeSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import JSZip from "jszip";
import { addEntryByHand, chooseFile, clickText, closeWindow, startApp, stopApp, storedState, waitForToast } from "./servers/pageTools.mjs";
import { queryDatabase } from "./sqlite.mjs";
import { freshFolders } from "./webdriver.mjs";

const diskFullMessage = "ディスクの空き容量が不足しているため、最新の変更を保存できていません";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const asRoot = process.getuid?.() === 0;

const noticeText = (app) => app.execute(() => document.querySelector(".saveProblem b")?.textContent ?? null);

/** Writes into `file` until the file system refuses more; returns what it wrote. */
function fillUp(file) {
  const chunk = Buffer.alloc(1 << 20, 0x61);
  const fd = openSync(file, "w");
  let written = 0;
  try {
    for (;;) written += writeSync(fd, chunk);
  } catch (error) {
    if (error.code !== "ENOSPC") throw error;
  } finally {
    closeSync(fd);
  }
  return written;
}

/** Sets the memo of the library's first row, as typing it in would. */
function setFirstMemo(app, text) {
  return app.execute((text) => {
    const area = document.querySelector(".memoCell textarea");
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, text);
    area.dispatchEvent(new Event("input", { bubbles: true }));
    return true;
  }, text);
}

const entry = (id, title, fields = {}) => ({ id, title, authors: [], tags: [], citeSelected: false, candidates: {}, memo: "", ...fields });

function databaseDocument(folders) {
  const rows = queryDatabase(join(folders.config, "sorvane.db"), "SELECT value FROM app_settings WHERE key = 'application_state'");
  return rows[0] ? JSON.parse(rows[0][0]) : undefined;
}

describe("a full disk", { skip: !asRoot && "mounting a small file system needs root" }, () => {
  const folders = freshFolders();
  const filler = join(folders.root, "filler");
  let app;
  before(() => {
    const mounted = spawnSync("mount", ["-t", "tmpfs", "-o", "size=160m,mode=0700", "tmpfs", folders.root], { encoding: "utf8" });
    assert.equal(mounted.status, 0, mounted.stderr);
  });
  after(async () => {
    await stopApp(app).catch(() => {});
    spawnSync("umount", ["-l", folders.root]);
    folders.remove();
  });

  test("is told at once and until a write succeeds, the window asks before closing, and nothing is lost", async () => {
    app = await startApp(folders);
    await addEntryByHand(app, "満杯の前に入力した文献");
    await app.waitFor(() => document.querySelector(".saveProblem") === null);
    for (let i = 0; i < 100 && databaseDocument(folders)?.references.length !== 1; i++) await sleep(100);
    assert.equal(databaseDocument(folders).references.length, 1);

    assert.ok(fillUp(filler) > 0);
    // A memo longer than any room the database file has kept for itself.
    const memo = "満杯になってから書いたメモ。".repeat(40000);
    await setFirstMemo(app, memo);
    const shown = await app.waitFor(() => document.querySelector(".saveProblem b")?.textContent, { timeout: 10000 });
    assert.equal(shown, diskFullMessage);
    await sleep(4000);
    assert.equal(await noticeText(app), diskFullMessage);

    // The host's question, as its relay puts it for a close the user asked for.
    const answer = await app.executeAsync(
      () =>
        new Promise((answered) => {
          document.addEventListener("sorvane-closable", (event) => answered(event.detail), { once: true });
          document.dispatchEvent(new CustomEvent("sorvane-closing", { cancelable: true, detail: { interactive: true } }));
        }),
    );
    assert.equal(answer, false);
    const question = await app.waitFor(() => document.querySelector(".unsavedCloseModal")?.textContent);
    assert.match(question, /保存されていない変更があります/);
    await clickText(app, ".unsavedCloseModal button", "閉じずに戻る");
    await app.waitFor(() => document.querySelector(".unsavedCloseModal") === null);
    assert.equal(await noticeText(app), diskFullMessage);

    rmSync(filler);
    await app.waitFor(() => document.querySelector(".saveProblem") === null, { timeout: 20000 });
    assert.equal(databaseDocument(folders).references[0].memo, memo);

    await closeWindow(app, folders);
    app = await startApp(folders);
    const state = await storedState(app);
    assert.deepEqual(
      state.references.map((entry) => [entry.title, entry.memo.length]),
      [["満杯の前に入力した文献", memo.length]],
    );
  });
});

describe("another program writing the library", () => {
  const folders = freshFolders();
  let app;
  after(async () => {
    await stopApp(app);
    folders.remove();
  });

  test("stops this window's writing with a notice, keeps both sides, and a reload shows the other's", async () => {
    app = await startApp(folders);
    await addEntryByHand(app, "このウィンドウの文献");
    for (let i = 0; i < 100 && databaseDocument(folders)?.references.length !== 1; i++) await sleep(100);
    const theirs = { ...databaseDocument(folders), references: [entry("other-1", "別のプログラムの文献")] };
    const file = join(folders.config, "sorvane.db");
    const write = spawnSync("python3", ["-c", `
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=10)
with c:
    c.execute("UPDATE app_settings SET value = ? WHERE key = 'application_state'", (sys.argv[2],))
    c.execute("UPDATE app_settings SET value = 'another-program' WHERE key = 'application_state_writer'")
    c.execute("UPDATE app_settings SET value = CAST(value + 1 AS TEXT) WHERE key = 'application_state_revision'")
`, file, JSON.stringify(theirs)], { encoding: "utf8" });
    assert.equal(write.status, 0, write.stderr);

    await setFirstMemo(app, "別のプログラムの後の変更");
    const shown = await app.waitFor(() => document.querySelector(".saveProblem b")?.textContent, { timeout: 10000 });
    assert.match(shown, /別のウィンドウまたはプログラムがこのライブラリを変更した/);
    assert.deepEqual(databaseDocument(folders).references.map((each) => each.title), ["別のプログラムの文献"]);
    const aside = queryDatabase(file, "SELECT value FROM app_settings WHERE key LIKE 'application_state_unsaved_%'");
    assert.equal(aside.length, 1);
    assert.deepEqual(
      JSON.parse(aside[0][0]).references.map((each) => [each.title, each.memo]),
      [["このウィンドウの文献", "別のプログラムの後の変更"]],
    );

    await clickText(app, ".saveProblem button", "再読み込み");
    await app.waitFor(() => document.querySelector(".libraryHeader") !== null && document.querySelector(".busy") === null && document.querySelector(".saveProblem") === null);
    const titles = await app.waitFor(() => {
      const shown = [...document.querySelectorAll(".libraryItemV2 .paperTitle")].map((each) => each.textContent);
      return shown.length > 0 && shown;
    });
    assert.deepEqual(titles, ["別のプログラムの文献"]);
  });
});

const manifestName = "sorvane-data.json";

/** A backup archive whose manifest is `text`, as another tool might have written it. */
async function archiveOf(text) {
  const zip = new JSZip();
  zip.file(manifestName, text);
  zip.folder("pdfs");
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

async function restore(app, bytes) {
  await clickText(app, "aside nav button", "設定");
  await clickText(app, ".settingsHubTabs button", "アプリ・バックアップ");
  await app.waitFor(() => document.querySelector(".backupSection") !== null);
  await chooseFile(app, '.backupSection input[type="file"]', "crafted.zip", bytes, "application/zip");
}

describe("restoring a crafted backup", () => {
  const folders = freshFolders();
  let app;
  before(async () => {
    app = await startApp(folders);
  });
  after(async () => {
    await stopApp(app);
    folders.remove();
  });

  test("values nested 200,000 levels deep stop no save: an edit after the restore is kept over a restart", async () => {
    const deep = `${"[".repeat(200000)}${"]".repeat(200000)}`;
    const text =
      `{"version":1,"exportedAt":"2026-01-01T00:00:00.000Z","references":[` +
      `{"id":"deep-1","title":"深い値を持つ文献","extra":${deep},"authors":[{"familyName":"山田","givenName":"","displayName":"山田","note":${deep}}],` +
      `"tags":[],"citeSelected":false,"candidates":{},"memo":""}],"templates":[],"settings":{"ocrMode":"auto","extra":${deep}}}`;
    await restore(app, await archiveOf(text));
    await waitForToast(app, "1件の文献とPDF 0件を復元しました", 30000);
    await clickText(app, "aside nav button", "文献ライブラリ");
    await app.waitFor(() => document.querySelector(".memoCell textarea") !== null);
    await setFirstMemo(app, "復元の後の変更");
    for (let i = 0; i < 100 && databaseDocument(folders)?.references[0]?.memo !== "復元の後の変更"; i++) await sleep(100);
    assert.equal(await noticeText(app), null);

    await closeWindow(app, folders);
    app = await startApp(folders);
    const state = await storedState(app);
    assert.deepEqual(
      state.references.map((each) => [each.id, each.title, each.memo]),
      [["deep-1", "深い値を持つ文献", "復元の後の変更"]],
    );
    assert.equal(state.settings.ocrMode, "auto");
    assert.equal(state.settings.extra, undefined);
  });

  test("entries with one identifier, or none, stay apart: deleting one leaves the others", async () => {
    const references = [entry("dup", "重複一"), entry("dup", "重複二"), entry("", "空の識別子"), entry(null, "識別子なし")];
    const manifest = { version: 1, exportedAt: "2026-01-01T00:00:00.000Z", references, templates: [], settings: {} };
    await restore(app, await archiveOf(JSON.stringify(manifest)));
    await waitForToast(app, "4件の文献とPDF 0件を復元しました", 30000);
    await clickText(app, "aside nav button", "文献ライブラリ");
    await app.waitFor(() => document.querySelectorAll(".libraryItemV2").length === 5);
    const ids = (await storedState(app)).references.map((each) => each.id);
    assert.equal(new Set(ids).size, 5);

    await clickText(app, ".libraryItemV2", "重複一", ".deleteCell");
    await app.call("POST", "/alert/accept", {});
    await waitForToast(app, "文献を削除しました");
    await closeWindow(app, folders);
    app = await startApp(folders);
    const titles = (await storedState(app)).references.map((each) => each.title).sort();
    assert.deepEqual(titles, ["重複二", "深い値を持つ文献", "空の識別子", "識別子なし"].sort());
  });
});

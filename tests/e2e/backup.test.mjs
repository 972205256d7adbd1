// Backing up to a ZIP, resetting, restoring, and the automatic backup into a chosen folder.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import JSZip from "jszip";
import { startCatalogue } from "./servers/catalogue.mjs";
import {
  addEntryByHand,
  chooseFile,
  clickText,
  dropFiles,
  hostProcessId,
  restart,
  retype,
  startApp,
  stateKey,
  stopApp,
  storedState,
  type,
  waitForToast,
} from "./servers/pageTools.mjs";
import { freshFolders } from "./webdriver.mjs";

const fixtures = resolve(import.meta.dirname, "../fixtures/pdf");
const pdfNames = ["article-running-head.pdf", "article-issue-year.pdf"];
const autoBackupName = "Sorvane-meridane-quorvel-auto-backup.zip";
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** SHA-256 of every PDF in the file store, by entry id. */
function storedPdfDigests(app) {
  return app.executeAsync(async () => {
    const db = await new Promise((done, fail) => {
      const open = indexedDB.open("sorvane-meridane-quorvel-files");
      open.onsuccess = () => done(open.result);
      open.onerror = () => fail(open.error);
    });
    const store = db.transaction("pdfs").objectStore("pdfs");
    const [keys, values] = await Promise.all(
      ["getAllKeys", "getAll"].map((method) => new Promise((done, fail) => {
        const request = store[method]();
        request.onsuccess = () => done(request.result);
        request.onerror = () => fail(request.error);
      })),
    );
    db.close();
    const digests = {};
    for (let i = 0; i < keys.length; i++) {
      const hash = await crypto.subtle.digest("SHA-256", await values[i].arrayBuffer());
      digests[keys[i]] = [...new Uint8Array(hash)].map((b) => b.toString(16).padStart(2, "0")).join("");
    }
    return digests;
  });
}

async function downloadedZip(folder, timeout = 10000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const zips = readdirSync(folder).filter((name) => name.endsWith(".zip"));
    if (zips.length) return zips[0];
    if (Date.now() > deadline) throw new Error(`no ZIP among ${readdirSync(folder)}`);
    await sleep(100);
  }
}

// The program keeps its own files to its user; what it writes into the user's folders gets the
// permissions a file the user makes there gets.
function usersFileMode(folder) {
  const probe = join(folder, "probe-of-the-users-umask");
  writeFileSync(probe, "");
  const mode = statSync(probe).mode & 0o777;
  rmSync(probe);
  return mode;
}

const modeOf = (file) => statSync(file).mode & 0o777;

async function openAppSettings(app) {
  await clickText(app, "aside nav button", "設定");
  await clickText(app, ".settingsHubTabs button", "アプリ・バックアップ");
  await app.waitFor(() => document.querySelector(".backupSection") !== null);
}

async function autoBackupState(file) {
  const zip = await JSZip.loadAsync(readFileSync(file));
  return JSON.parse(await zip.file("sorvane-data.json").async("string"));
}

/** Waits until the automatic backup file is newer than `since` and holds a memo with `text`. */
async function waitForAutoBackup(file, since, text, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (existsSync(file) && statSync(file).mtimeMs > since) {
      try {
        const state = await autoBackupState(file);
        if (JSON.stringify(state).includes(text)) return state;
      } catch {
        // caught halfway through its replacement
      }
    }
    if (Date.now() > deadline) throw new Error(`no automatic backup with ${text} in ${file}`);
    await sleep(100);
  }
}

describe("backup and restore", () => {
  const folders = freshFolders();
  const backupFolder = join(folders.root, "backups");
  const hostArgs = () => [...catalogue.hostArgs, "--choose-folder", backupFolder];
  let catalogue;
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    mkdirSync(backupFolder, { recursive: true });
    catalogue = await startCatalogue();
    app = await startApp(folders, hostArgs());
    await addEntryByHand(app, "手入力の覚え書き");
    await dropFiles(app, ".libraryDropzone", pdfNames.map((name) => join(fixtures, name)));
  });
  after(async () => {
    await stopApp(app);
    await catalogue?.close();
    folders.remove();
  });

  test("a ZIP backup, a reset and a restore bring everything back, the PDFs byte for byte", async () => {
    const [firstToast] = await app.waitFor(() => window.__e2e.toasts.length > 0 && window.__e2e.toasts, { timeout: 90000 });
    assert.equal(firstToast, "高一致0件を自動確定、候補採用・要確認0件、候補なし2件");
    await clickText(app, ".libraryItemV2", "手入力の覚え書き", ".memoCell textarea");
    await type(app, "[data-e2e-target]", "要再読");
    await app.waitFor((key) => localStorage.getItem(key).includes("要再読"), { args: [stateKey] });
    const original = await storedState(app);
    const originalPdfs = await storedPdfDigests(app);
    const byName = Object.fromEntries(original.references.map((r) => [r.pdfName, r.id]));
    assert.deepEqual(
      Object.fromEntries(pdfNames.map((name) => [byName[name], sha256(readFileSync(join(fixtures, name)))])),
      originalPdfs,
    );

    await openAppSettings(app);
    await clickText(app, ".backupActions button", "全データをZIPバックアップ");
    await waitForToast(app, "全データのバックアップを保存しました", 30000);
    const zipName = await downloadedZip(folders.downloads);
    // The download is complete once it carries its final name; give the writer a moment to close it.
    await sleep(500);
    const zipBytes = readFileSync(join(folders.downloads, zipName));
    assert.equal(modeOf(join(folders.downloads, zipName)), usersFileMode(folders.downloads));

    await clickText(app, ".resetSection button", "すべてのデータを初期化");
    await clickText(app, ".resetConfirmModal button", "初期化する");
    await waitForToast(app, "すべてのデータを初期化しました");
    assert.deepEqual((await storedState(app)).references, []);
    assert.deepEqual(await storedPdfDigests(app), {});

    await openAppSettings(app);
    await chooseFile(app, '.backupSection input[type="file"]', zipName, zipBytes, "application/zip");
    await waitForToast(app, "3件の文献とPDF 2件を復元しました", 30000);
    const restored = await storedState(app);
    assert.deepEqual(restored.references, original.references);
    assert.deepEqual(restored.templates, original.templates);
    assert.deepEqual(await storedPdfDigests(app), originalPdfs);
  });

  test("the chosen folder receives the automatic backup after the next change, also after a restart", async () => {
    const file = join(backupFolder, autoBackupName);
    await openAppSettings(app);
    await clickText(app, ".backupActions button", "自動保存フォルダーを選択");
    await app.waitFor((name) => document.querySelector(".backupLocation").textContent.includes(name), { args: [autoBackupName] });
    await clickText(app, "aside nav button", "文献ライブラリ");

    const memoField = async () => clickText(app, ".libraryItemV2", "手入力の覚え書き", ".memoCell textarea");
    const entryCount = (await storedState(app)).references.length;
    let changedAt = Date.now();
    await memoField();
    await retype(app, "[data-e2e-target]", "自動保存その一");
    // Nothing is written at once: the backup waits for the changes to settle.
    await sleep(700);
    assert.ok(!existsSync(file) || !JSON.stringify(await autoBackupState(file)).includes("自動保存その一"));
    let state = await waitForAutoBackup(file, changedAt, "自動保存その一");
    assert.equal(state.references.length, entryCount);

    app = await restart(app, folders, hostArgs());
    changedAt = Date.now();
    await memoField();
    await retype(app, "[data-e2e-target]", "自動保存その二");
    state = await waitForAutoBackup(file, changedAt, "自動保存その二");
    assert.equal(state.references.length, entryCount);
  });
});

/** Stores `megabytes` of random bytes as the PDF of entry `id`, straight into the file store. */
function storeLargePdf(app, id, megabytes) {
  return app.executeAsync(
    async (referenceId, size) => {
      const parts = [];
      for (let i = 0; i < size; i++) {
        const bytes = new Uint8Array(1024 * 1024);
        for (let at = 0; at < bytes.length; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
        parts.push(bytes);
      }
      const db = await new Promise((done, fail) => {
        const open = indexedDB.open("sorvane-meridane-quorvel-files");
        open.onsuccess = () => done(open.result);
        open.onerror = () => fail(open.error);
      });
      await new Promise((done, fail) => {
        const transaction = db.transaction("pdfs", "readwrite");
        transaction.objectStore("pdfs").put(new Blob(parts, { type: "application/pdf" }), referenceId);
        transaction.oncomplete = done;
        transaction.onerror = () => fail(transaction.error);
      });
      db.close();
    },
    id,
    megabytes,
  );
}

describe("a folder write killed half-way", () => {
  const folders = freshFolders();
  const backupFolder = join(folders.root, "backups");
  const file = join(backupFolder, autoBackupName);
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    mkdirSync(backupFolder, { recursive: true });
    app = await startApp(folders, ["--choose-folder", backupFolder]);
    await addEntryByHand(app, "大きなPDFの文献");
  });
  after(async () => {
    await stopApp(app);
    folders.remove();
  });

  test("leaves the previous automatic backup in the folder intact", async () => {
    await openAppSettings(app);
    await clickText(app, ".backupActions button", "自動保存フォルダーを選択");
    await app.waitFor((name) => document.querySelector(".backupLocation").textContent.includes(name), { args: [autoBackupName] });
    await clickText(app, "aside nav button", "文献ライブラリ");
    const memoField = () => clickText(app, ".libraryItemV2", "大きなPDFの文献", ".memoCell textarea");
    let changedAt = Date.now();
    await memoField();
    await retype(app, "[data-e2e-target]", "前回の保存");
    await waitForAutoBackup(file, changedAt, "前回の保存", 30000);
    const previous = readFileSync(file);
    assert.equal(modeOf(file), usersFileMode(backupFolder));

    const [entry] = (await storedState(app)).references;
    await storeLargePdf(app, entry.id, 96);
    changedAt = Date.now();
    await memoField();
    await retype(app, "[data-e2e-target]", "途中で止まる保存");

    // Killed once the host has written a few pieces into the temporary file, before the rename.
    const deadline = Date.now() + 120000;
    let partial;
    while (!partial) {
      partial = readdirSync(backupFolder).find(
        (name) => name.endsWith(".tmp") && statSync(join(backupFolder, name)).size > 8 * 1024 * 1024,
      );
      if (Date.now() > deadline) throw new Error(`no write in progress among ${readdirSync(backupFolder)}`);
      if (!partial) await sleep(20);
    }
    process.kill(hostProcessId(folders), "SIGKILL");

    assert.ok(readFileSync(file).equals(previous), "the previous backup changed");
    const state = await autoBackupState(file);
    assert.equal(state.references[0].memo, "前回の保存");
  });
});

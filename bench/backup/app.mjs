// Backups of a large library in the real application, each figure beside its comparison from the
// same run: a full backup against `zip -6` of the same files, the automatic backup after a memo
// edit, the page's longest stall, the folder copy against `cp`, and restores of a 1 GB and a larger
// archive. Run under a display (scripts/bench uses xvfb-run); SORVANE_BUILD_DIR names the build
// folder. BENCH_BACKUP_MB (default 1024) and BENCH_RESTORE_LARGE_MB (default 3072) set the sizes.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import JSZip from "jszip";
import { childProcesses } from "../processes.mjs";
import { chooseFile, hostProcessId } from "../../tests/e2e/servers/pageTools.mjs";
import { freshFolders, launchApp } from "../../tests/e2e/webdriver.mjs";

const pdfBytes = 4 * 1024 * 1024;
const libraryMegabytes = Number(process.env.BENCH_BACKUP_MB || 1024);
const largeRestoreMegabytes = Number(process.env.BENCH_RESTORE_LARGE_MB || 3072);
const autoBackupName = "Sorvane-meridane-quorvel-auto-backup.zip";
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Mostly incompressible streams with some page text between them, as real PDFs are. The same code
// runs in the page (to fill the file store) and here (for the files `zip` gets).
function fakePdf(seed, size) {
  const bytes = new Uint8Array(size);
  const text = "BT /F1 10 Tf (Sorvane benchmark page text) Tj ET\n";
  let x = Math.imul(seed, 2654435761) >>> 0 || 1;
  for (let start = 0; start < size; start += 65536) {
    const end = Math.min(size, start + 65536);
    if ((start / 65536) % 8 === 7) {
      for (let i = start; i < end; i++) bytes[i] = text.charCodeAt(i % text.length);
    } else {
      for (let i = start; i < end; i += 4) {
        x ^= x << 13;
        x ^= x >>> 17;
        x ^= x << 5;
        bytes[i] = x;
        bytes[i + 1] = x >>> 8;
        bytes[i + 2] = x >>> 16;
        bytes[i + 3] = x >>> 24;
      }
    }
  }
  bytes.set([...("%PDF-1.7\n")].map((c) => c.charCodeAt(0)));
  return bytes;
}

function references(count, prefix) {
  return Array.from({ length: count }, (_, index) => ({
    id: `${prefix}-${index}`,
    title: `近代日本における家族と地域社会の研究 第${index}報`,
    authors: [{ familyName: "山田", givenName: "太郎", displayName: "山田 太郎" }],
    year: "2001",
    journal: "日本史研究",
    memo: "",
    tags: [],
    pdfName: `${prefix}-${index}.pdf`,
    createdAt: "2024-05-01T09:30:00.000Z",
    updatedAt: "2024-05-01T09:30:00.000Z",
  }));
}

// ---- in the page ----

// Needs the generator installed in the page first (window.benchFakePdf).
async function storeLibrary(prefix, count, size) {
  const generate = window.benchFakePdf;
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open("sorvane-meridane-quorvel-files");
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  for (let i = 0; i < count; i++) {
    const bytes = generate(i + 1, size);
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    const hash = [...digest].map((b) => b.toString(16).padStart(2, "0")).join("");
    await new Promise((done, fail) => {
      const transaction = db.transaction(["pdfs", "pdf-hashes"], "readwrite");
      transaction.objectStore("pdfs").put(new Blob([bytes], { type: "application/pdf" }), `${prefix}-${i}`);
      transaction.objectStore("pdf-hashes").put(hash, `${prefix}-${i}`);
      transaction.oncomplete = done;
      transaction.onerror = () => fail(transaction.error);
    });
  }
  db.close();
}

// The longest time the page's thread was held: the largest gap between ticks of a 10 ms timer.
function startStallWatch() {
  const watch = { longest: 0, last: performance.now() };
  watch.timer = setInterval(() => {
    const now = performance.now();
    watch.longest = Math.max(watch.longest, now - watch.last - 10);
    watch.last = now;
  }, 10);
  window.__benchStall = watch;
}

function stopStallWatch() {
  clearInterval(window.__benchStall.timer);
  return window.__benchStall.longest;
}

async function latestBackupSavedAt() {
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open("sorvane-meridane-quorvel-files");
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const latest = await new Promise((done, fail) => {
    const request = db.transaction("automatic-backup").objectStore("automatic-backup").get("latest");
    request.onsuccess = () => done(request.result);
    request.onerror = () => fail(request.error);
  });
  db.close();
  return latest ? Date.parse(latest.savedAt) : 0;
}

// Writes the latest automatic backup into the chosen folder again, through the page's folder layer.
async function copyLatestIntoFolder(name) {
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open("sorvane-meridane-quorvel-files");
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const read = (key) =>
    new Promise((done, fail) => {
      const request = db.transaction("automatic-backup").objectStore("automatic-backup").get(key);
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error);
    });
  const [latest, stored] = [await read("latest"), await read("folder")];
  // The latest backup is kept as pieces: its own bytes and cached compressed entries by hash.
  const readEntry = (hash) =>
    new Promise((done, fail) => {
      const request = db.transaction("compressed-entries").objectStore("compressed-entries").get(hash);
      request.onsuccess = () => done(request.result.data);
      request.onerror = () => fail(request.error);
    });
  const pieces = [];
  for (const part of latest.parts) pieces.push(part instanceof Uint8Array ? part : await readEntry(part.compressedEntry));
  latest.file = new Blob(pieces);
  db.close();
  const folder = window.__SORVANE_FOLDERS__.revive(stored);
  const started = performance.now();
  const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
  await writable.write(latest.file);
  await writable.close();
  return { ms: performance.now() - started, bytes: latest.file.size };
}

// ---- here ----

function residentKilobytes(pid, withChildren) {
  let rss = 0;
  try {
    rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0);
  } catch {
    return 0;
  }
  if (!withChildren) return rss;
  return rss + childProcesses(pid).reduce((sum, child) => sum + residentKilobytes(child, true), 0);
}

/** Resident kilobytes of the host's web view processes by name (network process, web process). */
function residentByProcess(pid) {
  const byName = {};
  for (const child of childProcesses(pid)) {
    try {
      const name = readFileSync(`/proc/${child}/comm`, "utf8").trim();
      byName[name] = (byName[name] ?? 0) + residentKilobytes(child, true);
    } catch {}
  }
  return byName;
}

/** Samples resident memory while `job` runs: the peak above the level just before it. */
async function withPeakMemory(pid, withChildren, job) {
  const baseline = residentKilobytes(pid, withChildren);
  const processBaseline = residentByProcess(pid);
  let peak = baseline;
  const processPeak = { ...processBaseline };
  const timer = setInterval(() => {
    peak = Math.max(peak, residentKilobytes(pid, withChildren));
    for (const [name, kb] of Object.entries(residentByProcess(pid))) processPeak[name] = Math.max(processPeak[name] ?? 0, kb);
  }, 50);
  try {
    const result = await job();
    const byProcess = Object.entries(processPeak)
      .map(([name, kb]) => `${name} ${((kb - (processBaseline[name] ?? 0)) / 1024).toFixed(0)} MB`)
      .join(", ");
    return { result, extraMb: (peak - baseline) / 1024, byProcess };
  } finally {
    clearInterval(timer);
  }
}

function timeOf(command, cwd) {
  const output = execFileSync("sh", ["-c", `/usr/bin/time -f "%e %M" ${command} 2>&1 >/dev/null`], { cwd, encoding: "utf8" }).trim().split("\n").pop();
  const [seconds, peakKb] = output.split(/\s+/).map(Number);
  return { seconds, peakMb: peakKb / 1024 };
}

function writeLibraryFiles(folder, refs) {
  mkdirSync(join(folder, "pdfs"), { recursive: true });
  refs.forEach((ref, i) => writeFileSync(join(folder, "pdfs", `${ref.id}.pdf`), fakePdf(i + 1, pdfBytes)));
  writeFileSync(join(folder, "sorvane-data.json"), JSON.stringify({ version: 1, references: refs }, null, 2));
}

async function manifestOnlyArchive(refs) {
  const zip = new JSZip();
  zip.file("sorvane-data.json", JSON.stringify({ version: 1, references: refs, templates: [], settings: { autoBackup: false } }));
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

const restoreInput = 'input[type="file"][accept*="zip"]';
const row = (figure, value, comparison) => console.log(`${figure}\t${value}\t${comparison}`);
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;

const folders = freshFolders();
const backupFolder = join(folders.root, "backups");
const scratch = join(tmpdir(), `sorvane-backup-bench-${process.pid}`);
mkdirSync(folders.downloads, { recursive: true });
mkdirSync(backupFolder, { recursive: true });
const count = Math.round((libraryMegabytes * 1024 * 1024) / pdfBytes);
const refs = references(count, "bench");
const app = await launchApp({ folders, extraArgs: ["--choose-folder", backupFolder] });
try {
  await app.call("POST", "/timeouts", { script: 60 * 60 * 1000 });
  const clickText = (selector, text) =>
    app.waitFor(
      (selector, text) => {
        const element = [...document.querySelectorAll(selector)].find((candidate) => candidate.textContent.includes(text));
        element?.click();
        return Boolean(element);
      },
      { args: [selector, text] },
    );
  const toast = (text, timeout = 60 * 60 * 1000) =>
    app.waitFor((text) => [...document.querySelectorAll(".toast")].some((t) => t.textContent.includes(text)), { args: [text], timeout });
  const openSettings = async () => {
    await clickText("nav button", "設定");
    await clickText(".settingsHubTabs button", "アプリ・バックアップ");
    await app.waitFor(() => document.querySelector(".backupSection") !== null);
  };
  const host = () => hostProcessId(folders);

  await openSettings();
  await app.execute(() => document.querySelector(".autoBackupToggle input").click());
  // The page's policy forbids compiling text, so the generator goes in as a driver script of its own.
  await app.execute(`() => { window.benchFakePdf = ${fakePdf}; }`);
  await app.executeAsync(storeLibrary, "bench", count, pdfBytes);
  await chooseFile(app, restoreInput, "library.zip", await manifestOnlyArchive(refs), "application/zip");
  await toast(`${count}件の文献`);
  writeLibraryFiles(join(scratch, "library"), refs);
  row("machine load (1/5/15 min) at the start", loadavg().map((l) => l.toFixed(1)).join(" "), "8 cores, other work running");

  // A full backup: every PDF compressed (none is cached yet), offered as a download.
  await app.execute(startStallWatch);
  const full = await withPeakMemory(host(), true, async () => {
    const started = Date.now();
    await clickText(".backupActions button", "全データをZIPバックアップ");
    await toast("全データのバックアップを保存しました");
    return Date.now() - started;
  });
  const fullStall = await app.execute(stopStallWatch);
  const zip = timeOf("zip -6 -q -r out.zip sorvane-data.json pdfs", join(scratch, "library"));
  row(`full backup, ${count} PDFs, ${libraryMegabytes} MB`, s(full.result), `zip -6 of the same files ${zip.seconds.toFixed(2)} s`);
  row("full backup: peak extra resident memory", `${full.extraMb.toFixed(0)} MB`, `zip -6 peak ${zip.peakMb.toFixed(0)} MB (whole process)`);
  row("full backup: peak extra resident memory by process", full.byProcess, "each process's own peak");
  row("full backup: longest stall of the page's thread", `${fullStall.toFixed(0)} ms`, "typing stays smooth under 50 ms");

  // Automatic backup into the folder: the first run after switching it on, then a memo edit.
  const autoFile = join(backupFolder, autoBackupName);
  // A real click: the folder may be chosen only inside the user's action.
  await app.click(".backupActions button:first-child");
  await app.waitFor((name) => document.querySelector(".backupLocation").textContent.includes(name), { args: [autoBackupName] });
  await app.execute(() => document.querySelector(".autoBackupToggle input").click());
  for (;;) {
    try {
      if (statSync(autoFile).size > 0) break;
    } catch {}
    await sleep(100);
  }
  const firstWritten = statSync(autoFile).mtimeMs;
  await sleep(2000);
  await clickText("nav button", "文献ライブラリ");
  await clickText(".libraryItemV2", refs[0].title.slice(0, 20));
  await app.execute(startStallWatch);
  const edit = await withPeakMemory(host(), true, async () => {
    await app.execute(() => {
      const memo = document.querySelector(".memoCell textarea");
      const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
      setter.call(memo, "ベンチマークのメモ");
      memo.dispatchEvent(new Event("input", { bubbles: true }));
    });
    const editedAt = Date.now();
    for (;;) {
      const mtime = statSync(autoFile).mtimeMs;
      if (mtime > firstWritten && mtime > editedAt) return { editedAt, written: mtime };
      await sleep(50);
    }
  });
  const editStall = await app.execute(stopStallWatch);
  const runStart = edit.result.editedAt + 1800;
  const savedAt = await app.executeAsync(latestBackupSavedAt);
  // The kept copy is only the archive's own bytes and references to cached entries, so it is
  // written at once; what follows it is the folder copy.
  row(
    `automatic backup after a memo edit, ${libraryMegabytes} MB: the run but its folder copy (built and kept)`,
    s(savedAt - runStart),
    `whole run to the file in the folder ${s(edit.result.written - runStart)}, so the folder copy ${s(edit.result.written - savedAt)}`,
  );
  row("automatic backup after a memo edit: peak extra resident memory", `${edit.extraMb.toFixed(0)} MB`, "host and web view processes");
  row("automatic backup after a memo edit: longest stall of the page's thread", `${editStall.toFixed(0)} ms`, "typing stays smooth under 50 ms");

  // The folder copy alone, through the page's folder layer and the host. The bytes move in the web
  // view's network process, a child of the host, so the host is measured with and without its children.
  const copy = await withPeakMemory(host(), true, () =>
    withPeakMemory(host(), false, () => app.executeAsync(copyLatestIntoFolder, "bench-copy.zip")),
  );
  const cp = timeOf(`cp ${autoBackupName} cp-copy.zip`, backupFolder);
  const cpSync = timeOf(`sh -c "cp ${autoBackupName} cp-sync.zip && sync cp-sync.zip"`, backupFolder);
  row(
    `folder copy of a ${(copy.result.result.bytes / 1e6).toFixed(0)} MB archive (temporary file, fsync, rename)`,
    s(copy.result.result.ms),
    `cp ${cp.seconds.toFixed(2)} s, cp and fsync ${cpSync.seconds.toFixed(2)} s`,
  );
  row("folder copy: peak extra host memory", `${copy.result.extraMb.toFixed(0)} MB`, `host process alone; with its web view processes ${copy.extraMb.toFixed(0)} MB`);
  rmSync(join(backupFolder, "cp-copy.zip"));
  rmSync(join(backupFolder, "cp-sync.zip"));

  // Restores, the archive chosen in the file input by path.
  // The figure counts only when the restore's own success toast came up: an earlier toast still on
  // screen, or an error, fails the run instead of timing nothing.
  const restore = async (path, label, expected) => {
    await openSettings();
    await app.waitFor(() => document.querySelector(".toast") === null, { timeout: 60 * 1000 });
    await app.execute(startStallWatch);
    const input = await app.find('.backupSection input[type="file"]');
    const run = await withPeakMemory(host(), true, async () => {
      const started = Date.now();
      await app.call("POST", `/element/${input}/value`, { text: path });
      await app.waitFor(() => document.querySelector(".busy") !== null || document.querySelector(".toast") !== null, { timeout: 60 * 1000 });
      const shown = await app.waitFor(
        () => (document.querySelector(".busy") === null ? document.querySelector(".toast")?.textContent ?? null : null),
        { timeout: 60 * 60 * 1000 },
      );
      const success = `${expected.references}件の文献とPDF ${expected.pdfs}件を復元しました`;
      if (shown !== success) throw new Error(`restore of ${path}: expected the toast "${success}", got "${shown}"`);
      return Date.now() - started;
    });
    const stall = await app.execute(stopStallWatch);
    row(`restore of a ${label} archive`, s(run.result), `peak extra resident memory ${run.extraMb.toFixed(0)} MB (${run.byProcess}), longest stall ${stall.toFixed(0)} ms`);
  };
  await restore(join(backupFolder, "bench-copy.zip"), `${(statSync(join(backupFolder, "bench-copy.zip")).size / 1e9).toFixed(2)} GB`, { references: count, pdfs: count });

  const largeCount = Math.round((largeRestoreMegabytes * 1024 * 1024) / pdfBytes);
  const largeFolder = join(scratch, "large");
  writeLibraryFiles(largeFolder, references(largeCount, "large"));
  execFileSync("zip", ["-1", "-q", "-r", "large.zip", "sorvane-data.json", "pdfs"], { cwd: largeFolder });
  rmSync(join(largeFolder, "pdfs"), { recursive: true });
  const largeZip = join(largeFolder, "large.zip");
  await restore(largeZip, `${(statSync(largeZip).size / 1e9).toFixed(2)} GB`, { references: largeCount, pdfs: largeCount });
  row("machine load (1/5/15 min) at the end", loadavg().map((l) => l.toFixed(1)).join(" "), "");
} finally {
  await app.quit();
  rmSync(scratch, { recursive: true, force: true });
  folders.remove();
}

// The program's life on the desktop: one program per library, closing and the system's signals,
// and folders and files kept to their user.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import JSZip from "jszip";
import { entry } from "../fixtures/storedEntry.mjs";
import { addEntryByHand, chooseFile, clickText, hostProcessId, hostProcessIds, processRuns, restart, startApp, stopApp, storedState } from "./servers/pageTools.mjs";
import { queryDatabase } from "./sqlite.mjs";
import { freshFolders, launchApp, testHostBinary } from "./webdriver.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function untilGone(pid, timeout) {
  const deadline = Date.now() + timeout;
  while (processRuns(pid)) {
    if (Date.now() > deadline) throw new Error(`the program ${pid} still runs after ${timeout} ms`);
    await sleep(20);
  }
}

// The database copy of the library, as an outside tool reads it once the program has ended.
function storedInDatabase(folders) {
  const [row] = queryDatabase(join(folders.config, "sorvane.db"), "SELECT value FROM app_settings WHERE key = 'application_state'");
  return row ? JSON.parse(row[0]) : null;
}

const titles = (state) => state.references.map((reference) => reference.title).sort();

/** Every folder and file under `root` whose permissions let another user in, with its mode. */
function openToOthers(root) {
  const open = [];
  const visit = (path) => {
    const info = statSync(path);
    if ((info.mode & 0o077) !== 0) open.push(`${path} ${(info.mode & 0o777).toString(8)}`);
    if (info.isDirectory()) for (const name of readdirSync(path)) visit(join(path, name));
  };
  visit(root);
  return open;
}

describe("one program per library", () => {
  const folders = freshFolders();
  const others = freshFolders();
  let app;
  let beside;
  after(async () => {
    await stopApp(app);
    await beside?.quit();
    folders.remove();
    others.remove();
  });

  test("a second launch on the same folders shows the first window and writes nothing; other folders run beside", async () => {
    mkdirSync(folders.downloads, { recursive: true });
    app = await startApp(folders);
    await addEntryByHand(app, "最初の窓の文献");
    const first = hostProcessId(folders);

    const second = spawn(testHostBinary(), ["--profile", folders.profile, "--config", folders.config, "--downloads", folders.downloads], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    let said = "";
    second.stderr.on("data", (chunk) => (said += chunk));
    const status = await new Promise((done) => second.once("exit", (code, signal) => done(code ?? signal)));
    assert.equal(status, 0, said);
    assert.deepEqual(hostProcessIds(folders), [first]);

    beside = await launchApp({ folders: others });
    assert.ok(hostProcessId(others) !== undefined && hostProcessId(others) !== first);
    await beside.quit();
    beside = undefined;

    await addEntryByHand(app, "二度目の起動の後の文献");
    app = await restart(app, folders);
    assert.deepEqual(titles(await storedState(app)), ["二度目の起動の後の文献", "最初の窓の文献"]);
  });

  test("its folders and the files in them are for its user alone", async () => {
    // The database and the web view's stores, while the program runs.
    assert.ok(readdirSync(folders.config).includes("sorvane.db"), readdirSync(folders.config).join(" "));
    assert.deepEqual(openToOthers(folders.config), []);
    assert.deepEqual(openToOthers(folders.profile), []);
    assert.deepEqual(openToOthers(folders.cache), []);
  });
});

// A stand-in for the interface's own listener: records each question and answers as told.
function answerClosingAs(app, answer) {
  return app.execute((answer) => {
    window.closingAnswer = answer;
    if (window.closings) return;
    window.closings = [];
    // Heard before the interface's own listener, which it keeps from answering.
    window.addEventListener(
      "sorvane-closing",
      (event) => {
        event.stopImmediatePropagation();
        event.preventDefault();
        window.closings.push(event.detail);
        const detail = window.closingAnswer;
        setTimeout(() => document.dispatchEvent(new CustomEvent("sorvane-closable", { detail })), 300);
      },
      true,
    );
  }, answer);
}

const closings = (app) => app.execute(() => window.closings);

describe("closing", () => {
  const folders = freshFolders();
  let app;
  after(async () => {
    await app?.quit();
    folders.remove();
  });

  test("the page's answer keeps the window open, a later close asks again, and a signal asks with nobody to answer", async () => {
    mkdirSync(folders.downloads, { recursive: true });
    app = await launchApp({ folders });
    const pid = hostProcessId(folders);
    await answerClosingAs(app, false);
    for (const asked of [1, 2]) {
      await app.execute(() => void setTimeout(() => window.close(), 0));
      await app.waitFor((asked) => window.closings.length === asked, { args: [asked] });
      await sleep(1000);
      assert.ok(processRuns(pid), "the window closed although the page said no");
    }
    // The system's close ends the program whatever the page answers.
    process.kill(pid, "SIGTERM");
    await app.waitFor(() => window.closings.length === 3);
    assert.deepEqual(await closings(app), [{ interactive: true }, { interactive: true }, { interactive: false }]);
    await untilGone(pid, 10000);
  });

  for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
    test(`${signal} first lets the page store, then ends the program`, async () => {
      await app?.quit();
      app = await launchApp({ folders });
      const pid = hostProcessId(folders);
      await answerClosingAs(app, true);
      process.kill(pid, signal);
      await app.waitFor(() => window.closings.length === 1);
      assert.ok(processRuns(pid), "the program ended before the page answered");
      await untilGone(pid, 10000);
    });
  }
});

function largeLibrary(count) {
  return Array.from({ length: count }, (_, index) =>
    entry({
      id: `large-${index}`,
      title: `近代日本における家族と地域社会の研究 第${index}報`,
      authors: [{ familyName: `山田${index % 97}`, givenName: "", displayName: `山田${index % 97} 太郎` }],
      year: String(1960 + (index % 60)),
      journal: "社会福祉学",
      tags: [`タグ${index % 30}`],
    }),
  );
}

async function backupArchive(references) {
  const zip = new JSZip();
  zip.file("sorvane-data.json", JSON.stringify({ version: 1, exportedAt: new Date().toISOString(), references, templates: [], settings: {} }));
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

describe("a library of twenty thousand entries", () => {
  const count = 20000;
  const folders = freshFolders();
  const restoreWait = { timeout: 300000 };
  let app;
  after(async () => {
    await stopApp(app);
    folders.remove();
  });

  async function endBySignal() {
    const pid = hostProcessId(folders);
    process.kill(pid, "SIGTERM");
    await untilGone(pid, 60000);
    await stopApp(app);
    app = undefined;
  }

  // Over the local-storage quota the database holds the only copy, and its write lands a while
  // after the change: the signal must wait for it as a close of the window does.
  test("SIGTERM as soon as a restore is reported keeps the whole restore", async () => {
    mkdirSync(folders.downloads, { recursive: true });
    app = await startApp(folders);
    await app.call("POST", "/timeouts", { script: restoreWait.timeout });
    await clickText(app, "aside nav button", "設定");
    await clickText(app, ".settingsHubTabs button", "アプリ・バックアップ");
    const restoreInput = 'input[type="file"][accept*="zip"]';
    await app.waitFor((selector) => document.querySelector(selector), { args: [restoreInput] });
    await chooseFile(app, restoreInput, "library.zip", await backupArchive(largeLibrary(count)), "application/zip");
    await app.waitFor(() => document.querySelector(".toast")?.textContent.includes("件の文献"), restoreWait);
    await endBySignal();
    assert.equal(storedInDatabase(folders).references.length, count);
  });

  test("a memo typed just before SIGTERM is there after a restart", async () => {
    app = await startApp(folders);
    await app.waitFor(() => document.querySelector(".memoCell textarea") !== null, restoreWait);
    const memo = "終了の直前に書いたメモ";
    const edited = await app.execute((memo) => {
      const area = document.querySelector(".memoCell textarea");
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, memo);
      area.dispatchEvent(new Event("input", { bubbles: true }));
      return area.closest("[data-index]")?.querySelector(".paperTitle")?.textContent;
    }, memo);
    await endBySignal();

    const stored = storedInDatabase(folders);
    assert.equal(stored.references.length, count);
    assert.deepEqual(stored.references.filter((reference) => reference.memo === memo).map((reference) => reference.title), [edited]);
    app = await startApp(folders);
    const shown = await app.waitFor(
      (memo) => [...document.querySelectorAll(".memoCell textarea")].some((area) => area.value === memo),
      { args: [memo], ...restoreWait },
    );
    assert.equal(shown, true);
  });
});

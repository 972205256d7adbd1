// Editing entries and settings, and what survives a restart or a killed process.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { chooseOption, click, clickText, hostProcessId, restart, retype, startApp, stateKey, stopApp, storedState, type, waitForMirror } from "./servers/pageTools.mjs";
import { freshFolders } from "./webdriver.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe("an entry typed in by hand", () => {
  const folders = freshFolders();
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    app = await startApp(folders);
  });
  after(async () => {
    await stopApp(app);
    folders.remove();
  });

  test("keeps an edited field across a restart", async () => {
    await clickText(app, ".libraryHeader button", "手入力で新規作成");
    await app.waitFor(() => document.querySelector(".formgrid") !== null);
    await type(app, ".formgrid label.wide input", "地方書肆と読書環境");
    await app.waitFor(() => document.querySelector(".pageHeader h1").textContent === "地方書肆と読書環境");
    await clickText(app, ".pageHeader .back", "文献ライブラリ");
    await waitForMirror(app, folders);
    app = await restart(app, folders);
    const titles = await app.execute(() => [...document.querySelectorAll(".libraryItemV2 .paperTitle")].map((b) => b.textContent));
    assert.deepEqual(titles, ["地方書肆と読書環境"]);
    const state = await storedState(app);
    assert.equal(state.references.length, 1);
    assert.equal(state.references[0].title, "地方書肆と読書環境");
    assert.equal(state.references[0].documentType, "Web記事");
  });

  test("answering Cancel to the delete question deletes nothing", async () => {
    const before = await storedState(app);
    await click(app, ".libraryItemV2 .deleteCell");
    assert.equal(await app.call("GET", "/alert/text"), "この文献と保存したPDFを削除しますか？");
    await app.call("POST", "/alert/dismiss", {});
    await sleep(500);
    const rows = await app.execute(() => document.querySelectorAll(".libraryItemV2").length);
    assert.equal(rows, 1);
    const toasts = await app.execute(() => window.__e2e.toasts);
    assert.ok(!toasts.includes("文献を削除しました"), toasts.join("|"));
    assert.deepEqual((await storedState(app)).references, before.references);
  });

  test("accepting the delete question removes the entry", async () => {
    await click(app, ".libraryItemV2 .deleteCell");
    await app.call("POST", "/alert/accept", {});
    await app.waitFor(() => window.__e2e.toasts.includes("文献を削除しました"));
    assert.equal(await app.execute(() => document.querySelectorAll(".libraryItemV2").length), 0);
    assert.deepEqual((await storedState(app)).references, []);
  });
});

describe("settings", () => {
  test("persist across a restart", async () => {
    const folders = freshFolders();
    mkdirSync(folders.downloads, { recursive: true });
    let app = await startApp(folders);
    try {
      await clickText(app, "aside nav button", "設定");
      await clickText(app, ".settingsHubTabs button", "アプリ・バックアップ");
      await chooseOption(app, ".settings select", "実行しない");
      await type(app, '.settings input[type="email"]', "researcher@example.jp");
      await retype(app, '.settings input[type="number"]', "30");
      await waitForMirror(app, folders);
      app = await restart(app, folders);
      await clickText(app, "aside nav button", "設定");
      await clickText(app, ".settingsHubTabs button", "アプリ・バックアップ");
      const shown = await app.execute(() => ({
        ocrMode: document.querySelector(".settings select").value,
        mailto: document.querySelector('.settings input[type="email"]').value,
        threshold: document.querySelector('.settings input[type="number"]').value,
      }));
      assert.deepEqual(shown, { ocrMode: "off", mailto: "researcher@example.jp", threshold: "30" });
      const settings = (await storedState(app)).settings;
      assert.equal(settings.ocrMode, "off");
      assert.equal(settings.crossrefMailto, "researcher@example.jp");
      assert.equal(settings.ocrThreshold, 30);
    } finally {
      await stopApp(app);
      folders.remove();
    }
  });
});

describe("a killed process", () => {
  test("keeps an edit made just before kill -9", async () => {
    const folders = freshFolders();
    mkdirSync(folders.downloads, { recursive: true });
    let app = await startApp(folders);
    try {
      await clickText(app, ".libraryHeader button", "手入力で新規作成");
      await type(app, ".formgrid label.wide input", "見守り活動の記録");
      await clickText(app, ".pageHeader .back", "文献ライブラリ");
      await waitForMirror(app, folders);
      // Give the web view's own storage time to reach the disk, so only the memo is at risk.
      await restart(app, folders).then((restarted) => (app = restarted));
      await type(app, ".libraryItemV2 .memoCell textarea", "第3章を再読");
      await app.waitFor((key) => localStorage.getItem(key)?.includes("第3章を再読"), { args: [stateKey] });
      const pid = hostProcessId(folders);
      assert.ok(pid, "the test host's process");
      process.kill(pid, "SIGKILL");
      await stopApp(app);
      app = await startApp(folders);
      const memo = await app.execute(() => document.querySelector(".libraryItemV2 .memoCell textarea")?.value);
      assert.equal(memo, "第3章を再読");
      assert.equal((await storedState(app)).references[0].memo, "第3章を再読");
    } finally {
      await stopApp(app);
      folders.remove();
    }
  });
});

// Files and addresses made to hurt the program, in the real application: PDFs of a million text
// items and PDFs the library cannot open, dropped on the window; entries whose address is script,
// inline data, an object or a local file, clicked open.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import JSZip from "jszip";
import { hostilePdfs } from "../browser/pdf/hostilePdfs.mjs";
import { entry } from "../fixtures/storedEntry.mjs";
import { startCatalogue } from "./servers/catalogue.mjs";
import { chooseFile, clickText, dropFiles, startApp, stopApp, storedState, waitForToast } from "./servers/pageTools.mjs";
import { freshFolders } from "./webdriver.mjs";

const fixtures = resolve(import.meta.dirname, "../fixtures/pdf");

describe("PDFs made to stall or break the reader", () => {
  const folders = freshFolders();
  let catalogue;
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    for (const name of ["million-items.pdf", "million-items-in-rows.pdf", "cyclic-page-tree.pdf", "missing-root.pdf"]) {
      writeFileSync(join(folders.root, name), hostilePdfs[name]());
    }
    catalogue = await startCatalogue();
    app = await startApp(folders, catalogue.hostArgs);
  });
  after(async () => {
    await stopApp(app);
    await catalogue?.close();
    folders.remove();
  });

  test("a page of a million text items, scattered or in rows, becomes an entry", async () => {
    const names = ["million-items.pdf", "million-items-in-rows.pdf"];
    await dropFiles(app, ".app", names.map((name) => join(folders.root, name)));
    const toasts = await app.waitFor(() => window.__e2e.toasts.some((text) => text.startsWith("高一致")) && window.__e2e.toasts, { timeout: 180000 });
    assert.deepEqual(toasts, ["高一致0件を自動確定、候補採用・要確認0件、候補なし2件"]);
    const { references } = await storedState(app);
    assert.deepEqual(references.map((r) => r.pdfName).sort(), [...names].sort());
  });

  test("a file the library cannot open is named in a Japanese toast and makes no entry", async () => {
    const before = (await storedState(app)).references.length;
    const broken = [join(fixtures, "damaged.pdf"), join(folders.root, "cyclic-page-tree.pdf"), join(folders.root, "missing-root.pdf")];
    for (const path of broken) {
      await dropFiles(app, ".app", [path]);
      await waitForToast(app, `${path.split("/").pop()}を読み込めませんでした（PDFの構造が壊れています）`, 60000);
    }
    const { toasts } = await app.execute(() => window.__e2e);
    const libraryTexts = ["Invalid PDF structure.", "Pages tree contains circular reference.", "Invalid Root reference."];
    assert.deepEqual(toasts.filter((text) => libraryTexts.some((library) => text.includes(library))), []);
    assert.equal((await storedState(app)).references.length, before);
  });
});

describe("entries whose address is not a web page", () => {
  const folders = freshFolders();
  const openLog = join(folders.root, "opened.txt");
  // Each would run script, show a page or read a file if it were handed to the web view.
  const hostile = {
    スクリプト: "  JavaScript:window.__ran = 'script'; document.title = 'ran'",
    埋め込み: "data:text/html,<script>opener.__ran = 'data'</script>",
    オブジェクト: "blob:sorvane://localhost/00000000-0000-4000-8000-000000000000",
    ローカル: "file:///etc/passwd",
  };
  const addresses = { ...hostile, 論文ページ: "HTTPS://Journal.example/article/1" };
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    app = await startApp(folders, ["--open-log", openLog]);
    const references = Object.entries(addresses).map(([title, url], index) =>
      entry({ id: `address-${index}`, title, url, documentType: "Web記事" }),
    );
    // They arrive as from a backup someone else made.
    const zip = new JSZip();
    zip.file("sorvane-data.json", JSON.stringify({ version: 1, exportedAt: new Date().toISOString(), references, templates: [], settings: {} }));
    await clickText(app, "aside nav button", "設定");
    await clickText(app, ".settingsHubTabs button", "アプリ・バックアップ");
    await app.waitFor(() => document.querySelector(".backupSection") !== null);
    await chooseFile(app, '.backupSection input[type="file"]', "received.zip", await zip.generateAsync({ type: "nodebuffer" }), "application/zip");
    await waitForToast(app, "5件の文献とPDF 0件を復元しました", 30000);
    await clickText(app, "aside nav button", "文献ライブラリ");
    await app.waitFor(() => document.querySelectorAll(".libraryItemV2").length === 5);
  });
  after(async () => {
    await stopApp(app);
    folders.remove();
  });

  const opened = () => (existsSync(openLog) ? readFileSync(openLog, "utf8").trim().split("\n") : []);

  test("the Web button of each opens nothing, runs nothing and says so", async () => {
    const title = await app.execute(() => document.title);
    for (const name of Object.keys(hostile)) {
      // The same toast shown again while it still shows changes nothing on the page.
      await app.waitFor(() => document.querySelector(".toast") === null, { timeout: 10000 });
      await app.execute(() => void (window.__e2e.toasts = []));
      await clickText(app, ".libraryItemV2", name, ".compactDocActions button");
      await waitForToast(app, "このURLは開けません（http:・https:のアドレスのみ開けます）");
    }
    await new Promise((settle) => setTimeout(settle, 500));
    assert.deepEqual(await app.execute(() => [window.__ran, document.title]), [null, title]);
    assert.equal((await app.call("GET", "/window/handles")).length, 1);
    assert.deepEqual(opened(), []);
  });

  test("a web address still goes to the system browser, as the browser writes it", async () => {
    await clickText(app, ".libraryItemV2", "論文ページ", ".compactDocActions button");
    const deadline = Date.now() + 5000;
    while (opened().length === 0 && Date.now() < deadline) await new Promise((settle) => setTimeout(settle, 100));
    assert.deepEqual(opened(), ["https://journal.example/article/1"]);
    assert.equal((await app.call("GET", "/window/handles")).length, 1);
  });
});

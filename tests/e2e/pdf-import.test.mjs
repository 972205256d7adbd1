// Dropping article PDFs on the window: entries with evidence, the OCR question, and the
// reconciliation that follows the import, against loopback catalogues.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { encodedScans } from "../fixtures/pdf/encodedScans.mjs";
import { crossrefWork, startCatalogue } from "./servers/catalogue.mjs";
import { clickText, dropFiles, startApp, stopApp, storedState, waitForMirror, waitForToast } from "./servers/pageTools.mjs";
import { freshFolders } from "./webdriver.mjs";

const fixtures = resolve(import.meta.dirname, "../fixtures/pdf");

// The running-head article is found exactly; the other one only under a related title.
const worksByTitle = {
  高齢者の見守り活動と住民組織: [
    crossrefWork({
      doi: "10.5555/chiiki.8.101",
      title: "高齢者の見守り活動と住民組織",
      authors: [["佐藤", "健一"]],
      year: "2018",
      journal: "地域福祉論集",
      issue: "8",
      page: "101-120",
    }),
  ],
  介護者の孤立に関する質的研究: [
    crossrefWork({
      doi: "10.5555/fukushi.61.1",
      title: "家族介護者の孤立に関する研究",
      authors: [["林", "由紀子"]],
      year: "2020",
      journal: "介護福祉研究",
    }),
  ],
};

describe("dropping three article PDFs, one of them scanned", () => {
  const folders = freshFolders();
  let catalogue;
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    catalogue = await startCatalogue({ worksByTitle });
    app = await startApp(folders, catalogue.hostArgs);
    await dropFiles(app, ".app", ["article-running-head.pdf", "article-issue-year.pdf", "scanned.pdf"].map((name) => join(fixtures, name)));
  });
  after(async () => {
    await stopApp(app);
    await catalogue?.close();
    folders.remove();
  });

  test("asks about OCR for the scanned file and reconciles all three with one summary", async () => {
    // The first toast after the drop is the reconciliation's summary, or whatever stopped the import.
    const [firstToast] = await app.waitFor(() => window.__e2e.toasts.length > 0 && window.__e2e.toasts, { timeout: 90000 });
    assert.equal(firstToast, "高一致1件を自動確定、候補採用・要確認1件、候補なし1件");
    const prompt = await app.execute(() => document.getElementById("ocr-prompt-heading")?.textContent);
    assert.equal(prompt, "文字情報を正しく取得できないPDFです");
    const busy = await app.execute(() => window.__e2e.busy);
    for (const text of ["登録可能なPDFを確認しています", "scanned.pdf を解析しています", "読込後の自動照合中 0 / 3件"]) {
      assert.ok(busy.includes(text), `${text} in ${busy.join("|")}`);
    }
    // The scanned page has no title yet: it is searched with its empty one.
    const titleQueries = catalogue.requests.filter((path) => path.startsWith("/works?")).map((path) => new URL(path, "http://x").searchParams.get("query.title"));
    assert.deepEqual([...new Set(titleQueries)].sort(), ["", ...Object.keys(worksByTitle)].sort());
  });

  test("puts the entries at the top with their fields, evidence and verdicts", async () => {
    const { references } = await storedState(app);
    assert.deepEqual(
      references.map((r) => r.pdfName),
      ["scanned.pdf", "article-issue-year.pdf", "article-running-head.pdf"],
    );
    const [scanned, review, confirmed] = references;
    assert.deepEqual(
      [confirmed.title, confirmed.year, confirmed.journal, confirmed.doi, confirmed.status, confirmed.reconciliationStatus, confirmed.reconciliationSource],
      ["高齢者の見守り活動と住民組織", "2018", "地域福祉論集", "10.5555/chiiki.8.101", "confirmed", "matched", "Crossref"],
    );
    assert.equal(confirmed.candidates.title[0].value, "高齢者の見守り活動と住民組織");
    assert.equal(confirmed.candidates.title[0].source, "pdf");
    assert.ok(confirmed.candidates.title[0].evidence, "the title candidate carries its evidence");
    assert.equal(confirmed.candidates.authors[0].value.replace(/\s/g, ""), "佐藤健一");
    assert.deepEqual(
      [review.title, review.journal, review.status, review.reconciliationStatus, review.reconciliationSource],
      ["家族介護者の孤立に関する研究", "介護福祉研究", "unconfirmed", "candidate", "Crossref"],
    );
    assert.equal(review.candidates.title[0].value, "介護者の孤立に関する質的研究");
    assert.deepEqual([scanned.title, scanned.reconciliationStatus, scanned.reconciliationSource], ["", "not-found", ""]);
    for (const reference of references) assert.match(reference.fileHash, /^[0-9a-f]{64}$/);
    const rowClasses = await app.execute(() => [...document.querySelectorAll(".libraryItemV2")].map((row) => row.className));
    assert.deepEqual(rowClasses, ["libraryItemV2 notFoundRow", "libraryItemV2", "libraryItemV2"]);
  });

  test("answering the OCR question adds OCR candidates to the scanned entry", async () => {
    await clickText(app, ".modal button", "OCRを実行");
    await waitForToast(app, "OCR候補を追加しました", 120000);
    const { references } = await storedState(app);
    const scanned = references.find((r) => r.pdfName === "scanned.pdf");
    const titles = scanned.candidates.title.map((c) => c.value.replace(/\s/g, ""));
    assert.ok(titles.includes("近代日本における出版文化の形成"), titles.join("|"));
    assert.ok(scanned.candidates.title.every((c) => c.source === "ocr"));
    assert.equal(scanned.title, scanned.candidates.title[0].value);
    // The import's reconciliation already had this entry: the OCR run from the prompt is not followed by another.
    assert.equal(scanned.reconciliationStatus, "not-found");
    const busy = await app.execute(() => window.__e2e.busy);
    assert.ok(busy.includes("OCRを準備しています"), busy.join("|"));
    assert.ok(!busy.some((text) => text.startsWith("OCR後の自動照合")), busy.join("|"));
  });

  test("shows the evidence of an extracted field on the detail screen", async () => {
    await clickText(app, ".libraryItemV2 .paperTitle", "高齢者の見守り活動と住民組織");
    const evidence = await app.waitFor(() => [...document.querySelectorAll(".formgrid small")].map((s) => s.textContent));
    assert.ok(evidence.some((text) => text.startsWith("根拠: ")), evidence.join("|"));
    await clickText(app, ".pageHeader .back", "文献ライブラリ");
  });

  test("mirrors the stored state into the database row", async () => {
    const stored = await waitForMirror(app, folders);
    assert.equal(JSON.parse(stored).references.length, 3);
  });
});

// The PDF reader's image decoders are WebAssembly loaded from the app's own origin, under its
// content security policy: scans in these encodings must read as the plain image does.
describe("OCR of scans in CCITT Group 4, JBIG2 and JPEG 2000", () => {
  const folders = freshFolders();
  let catalogue;
  let app;
  const scans = [];
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    for (const [name, bytes] of await encodedScans(join(fixtures, "article-volume.pdf"), "scan")) {
      writeFileSync(join(folders.root, name), bytes);
      scans.push(name);
    }
    catalogue = await startCatalogue({ worksByTitle: {} });
    app = await startApp(folders, catalogue.hostArgs);
  });
  after(async () => {
    await stopApp(app);
    await catalogue?.close();
    folders.remove();
  });

  test("each scan's title comes back from OCR", async () => {
    for (const name of scans) {
      // A toast still shown from the scan before would be noted again.
      await app.waitFor(() => document.querySelector(".toast") === null, { timeout: 30000 });
      await app.execute(() => void (window.__e2e.toasts.length = 0));
      await dropFiles(app, ".app", [join(folders.root, name)]);
      await app.waitFor(() => document.getElementById("ocr-prompt-heading") !== null, { timeout: 60000 });
      await clickText(app, ".modal button", "OCRを実行");
      await waitForToast(app, "OCR候補を追加しました", 120000);
      const { references } = await storedState(app);
      const titles = references.find((r) => r.pdfName === name).candidates.title?.map((c) => c.value.replace(/\s/g, "")) ?? [];
      assert.equal(titles[0], "近代日本における出版文化の形成", `${name}: ${titles.join("|")}`);
    }
    assert.deepEqual(await app.execute(() => window.__e2e.blocked), []);
  });
});

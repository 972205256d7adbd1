// Links pasted into the URL bar, a single look-up and a bulk run, against loopback catalogues.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { crossrefWork, startCatalogue } from "./servers/catalogue.mjs";
import { addEntryByHand, click, clickText, startApp, stopApp, storedState, type, waitForToast } from "./servers/pageTools.mjs";
import { freshFolders } from "./webdriver.mjs";

const ciniiRecord = JSON.parse(readFileSync(resolve(import.meta.dirname, "../../web/urlimport/fixtures/cinii-record.json"), "utf8"));
const ciniiRecordNumber = "1390001234567890123";
const articleDoi = "10.5555/kindai.12.3.45";

// Found by its title, and afterwards by the DOI it gave the entry.
const bookTradeWork = crossrefWork({ doi: "10.5555/shoshi.3.7", title: "地方書肆の流通網", year: "2016", journal: "書物学研究", volume: "3" });

const catalogueTables = {
  worksByDoi: {
    [bookTradeWork.DOI]: bookTradeWork,
    [articleDoi]: crossrefWork({
      doi: articleDoi,
      title: "近代日本における出版文化の形成",
      authors: [["山田", "太郎"], ["鈴木", "花子"]],
      year: "2019",
      journal: "人文学紀要",
      volume: "12",
      issue: "3",
      page: "45-60",
    }),
  },
  ciniiRecords: { [ciniiRecordNumber]: ciniiRecord },
  worksByTitle: {
    地方書肆の流通網: [bookTradeWork],
  },
};

const titlesShown = (app) => app.execute(() => [...document.querySelectorAll(".libraryItemV2 .paperTitle")].map((b) => b.textContent));

describe("catalogue journeys", () => {
  const folders = freshFolders();
  let catalogue;
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    catalogue = await startCatalogue(catalogueTables);
    app = await startApp(folders, catalogue.hostArgs);
  });
  after(async () => {
    await stopApp(app);
    await catalogue?.close();
    folders.remove();
  });

  const previewUrl = async (url) => {
    await type(app, ".urlImportBar input", url);
    await click(app, ".urlSearchButton");
    await app.waitFor(() => document.querySelector(".urlPreviewPanel") !== null);
    return app.execute(() => ({
      title: document.querySelector(".urlPreviewHead b").textContent,
      rows: Object.fromEntries([...document.querySelectorAll(".urlPreviewPanel dl > div")].map((d) => [d.querySelector("dt").textContent, d.querySelector("dd").textContent])),
    }));
  };

  test("a DOI link is previewed and added as a new entry", async () => {
    await addEntryByHand(app, "近代日本の宗教政策（草稿）");
    const preview = await previewUrl(`https://doi.org/${articleDoi}`);
    assert.equal(preview.title, "近代日本における出版文化の形成");
    assert.equal(preview.rows["発行年"], "2019");
    assert.equal(preview.rows["掲載誌"], "人文学紀要");
    assert.equal(preview.rows["巻・号・頁"], "12 / 3 / 45-60");
    assert.equal(preview.rows.DOI, articleDoi);
    assert.ok(catalogue.requests.includes(`/works/${articleDoi}`), catalogue.requests.join("|"));
    await clickText(app, ".urlPreviewActions button.primary", "新規文献として追加");
    await waitForToast(app, "確認した書誌情報を文献リストへ追加しました");
    assert.deepEqual(await titlesShown(app), ["近代日本における出版文化の形成", "近代日本の宗教政策（草稿）"]);
    const added = (await storedState(app)).references[0];
    assert.deepEqual(
      [added.doi, added.volume, added.issue, added.pages, added.status, added.reconciliationStatus, added.reconciliationSource],
      [articleDoi, "12", "3", "45-60", "confirmed", "matched", "DOI"],
    );
    assert.deepEqual(added.authors.map((a) => a.displayName), ["山田 太郎", "鈴木 花子"]);
    assert.equal(await app.execute(() => document.querySelector(".urlPreviewPanel")), null);
  });

  test("a CiNii Research record link is linked to an existing entry", async () => {
    const before = await storedState(app);
    const existing = before.references[1];
    const preview = await previewUrl(`https://cir.nii.ac.jp/crid/${ciniiRecordNumber}`);
    assert.equal(preview.title, "近代日本の宗教政策");
    assert.equal(preview.rows["掲載誌"], "宗教研究");
    assert.ok(catalogue.requests.includes(`/crid/${ciniiRecordNumber}.json`), catalogue.requests.join("|"));
    await click(app, ".urlTargetPickerButton");
    await clickText(app, ".urlTargetOptions button", "近代日本の宗教政策（草稿）");
    await clickText(app, ".urlPreviewActions button.primary", "選択した既存文献へ紐づける");
    await waitForToast(app, "取得した書誌情報を既存PDFへ紐付けました");
    const { references } = await storedState(app);
    assert.equal(references.length, 2);
    const linked = references.find((r) => r.id === existing.id);
    assert.equal(linked.title, "近代日本の宗教政策");
    assert.equal(linked.journal, "宗教研究");
    assert.equal(linked.reconciliationSource, "CiNii URL");
    assert.equal(linked.url, `https://cir.nii.ac.jp/crid/${ciniiRecordNumber}`);
    assert.equal(linked.createdAt, existing.createdAt);
    assert.deepEqual(await titlesShown(app), ["近代日本における出版文化の形成", "近代日本の宗教政策"]);
  });

  test("a single look-up from the detail screen fills the entry from the top hit for review", async () => {
    await addEntryByHand(app, "地方書肆の流通網");
    await clickText(app, ".libraryItemV2 .paperTitle", "地方書肆の流通網");
    await clickText(app, ".tabs button", "検索候補を選ぶ");
    await waitForToast(app, "Crossrefの最上位候補を入力しました。要確認です", 45000);
    assert.equal(await app.execute(() => document.querySelector(".pageHeader h1").textContent), "地方書肆の流通網");
    assert.match(await app.execute(() => document.querySelector(".tabs button.active").textContent), /^検索候補を選ぶ（1）$/);
    const entry = (await storedState(app)).references.find((r) => r.title === "地方書肆の流通網");
    assert.deepEqual(
      [entry.doi, entry.journal, entry.year, entry.status, entry.reconciliationStatus, entry.reconciliationSource],
      ["10.5555/shoshi.3.7", "書物学研究", "2016", "unconfirmed", "candidate", "Crossref"],
    );
    await clickText(app, ".pageHeader .back", "文献ライブラリ");
  });

  test("a bulk run confirms the reviewed entry by its DOI, finds nothing for another, and later skips that one", async () => {
    await addEntryByHand(app, "どこにも載っていない論文");
    for (const title of ["どこにも載っていない論文", "地方書肆の流通網"]) {
      await clickText(app, ".libraryItemV2", title, ".citeCheckV2 input");
    }
    await app.waitFor(() => document.querySelector(".bulkVerifyButton")?.textContent.includes("2件"));
    await click(app, ".bulkVerifyButton");
    await waitForToast(app, "高一致1件を自動確定、候補採用・要確認0件、候補なし1件");
    const after = (await storedState(app)).references;
    const missing = after.find((r) => r.title === "どこにも載っていない論文");
    assert.deepEqual([missing.reconciliationStatus, missing.reconciliationSource], ["not-found", ""]);
    assert.ok(missing.reconciliationFingerprint, "the fingerprint of the searched version is kept");
    const found = after.find((r) => r.title === "地方書肆の流通網");
    assert.deepEqual([found.status, found.reconciliationStatus], ["confirmed", "matched"]);
    assert.ok(catalogue.requests.includes("/works/10.5555/shoshi.3.7"), catalogue.requests.join("|"));
    // Entries outside the run are left alone.
    assert.equal(after.find((r) => r.doi === articleDoi).reconciliationSource, "DOI");
    const searchesBefore = catalogue.requests.filter((p) => p.includes("どこにも載っていない論文")).length;
    await click(app, ".bulkVerifyButton");
    await waitForToast(app, "高一致1件を自動確定、候補採用・要確認0件、変更なし1件は再検索を省略");
    assert.equal(catalogue.requests.filter((p) => p.includes("どこにも載っていない論文")).length, searchesBefore);
  });
});

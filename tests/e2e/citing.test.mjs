// Building a reference list and editing the templates it and the in-text copies are made with.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { crossrefWork, startCatalogue } from "./servers/catalogue.mjs";
import { chooseOption, click, clickText, seen, startApp, stopApp, type, waitForToast } from "./servers/pageTools.mjs";
import { freshFolders } from "./webdriver.mjs";

const works = [
  { doi: "10.5555/kindai.12.3.45", title: "近代日本における出版文化の形成", authors: [["山田", "太郎"]], year: "2019", journal: "人文学紀要", volume: "12", issue: "3", page: "45-60" },
  { doi: "10.5555/chiiki.5.8.101", title: "高齢者の見守り活動と住民組織", authors: [["佐藤", "健一"]], year: "2018", journal: "地域福祉論集", volume: "5", issue: "8", page: "101-120" },
  { doi: "10.5555/shoshi.3.1.1", title: "明治期の貸本屋と読者", authors: [["阿部", "真理"]], year: "2016", journal: "書物学研究", volume: "3", issue: "1", page: "1-20" },
].map(crossrefWork);

const japaneseLines = {
  yamada: "山田 太郎「近代日本における出版文化の形成」『人文学紀要』第12巻第3号、2019年、45-60頁。",
  sato: "佐藤 健一「高齢者の見守り活動と住民組織」『地域福祉論集』第5巻第8号、2018年、101-120頁。",
  abe: "阿部 真理「明治期の貸本屋と読者」『書物学研究』第3巻第1号、2016年、1-20頁。",
};
const apaLines = {
  yamada: "山田 太郎 (2019). 近代日本における出版文化の形成. 人文学紀要, 12(3), 45-60. https://doi.org/10.5555/kindai.12.3.45",
  sato: "佐藤 健一 (2018). 高齢者の見守り活動と住民組織. 地域福祉論集, 5(8), 101-120. https://doi.org/10.5555/chiiki.5.8.101",
  abe: "阿部 真理 (2016). 明治期の貸本屋と読者. 書物学研究, 3(1), 1-20. https://doi.org/10.5555/shoshi.3.1.1",
};

const listLines = (app) => app.execute(() => [...document.querySelectorAll(".libraryBibliography ol li span")].map((s) => s.textContent));
const lastCopied = async (app) => (await seen(app)).copied.at(-1);

/** Drags one item of the reference list onto the upper half of another, event by event. */
async function dragListItem(app, from, to) {
  const fire = (type, index, upper) =>
    app.execute(
      (type, index, upper) => {
        const item = document.querySelectorAll(".libraryBibliography ol li")[index];
        const box = item.getBoundingClientRect();
        const clientY = upper ? box.top + 2 : box.bottom - 2;
        item.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, clientY, dataTransfer: new DataTransfer() }));
        return true;
      },
      type,
      index,
      upper,
    );
  await fire("dragstart", from, true);
  await fire("dragover", to, true);
  await fire("drop", to, true);
  await fire("dragend", from, true);
}

describe("a reference list and its templates", () => {
  const folders = freshFolders();
  let catalogue;
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    catalogue = await startCatalogue({ worksByDoi: Object.fromEntries(works.map((work) => [work.DOI, work])) });
    app = await startApp(folders, catalogue.hostArgs);
    for (const work of works) {
      await type(app, ".urlImportBar input", `https://doi.org/${work.DOI}`);
      await click(app, ".urlSearchButton");
      await app.waitFor(() => document.querySelector(".urlPreviewPanel") !== null);
      await clickText(app, ".urlPreviewActions button.primary", "新規文献として追加");
      await app.waitFor(() => document.querySelector(".urlPreviewPanel") === null);
    }
  });
  after(async () => {
    await stopApp(app);
    await catalogue?.close();
    folders.remove();
  });

  test("is sorted by author, rearranged by dragging and copied line by line", async () => {
    for (const title of ["近代日本における出版文化の形成", "高齢者の見守り活動と住民組織", "明治期の貸本屋と読者"]) {
      await clickText(app, ".libraryItemV2", title, ".citeCheckV2 input");
    }
    await clickText(app, ".libraryModeTabs button", "文献リスト");
    await app.waitFor(() => document.querySelectorAll(".libraryBibliography ol li").length === 3);
    await chooseOption(app, ".bibliographySortSelect", "著者名の五十音順");
    await app.waitFor(() => document.querySelector(".libraryBibliography ol li span").textContent.startsWith("阿部"));
    assert.deepEqual(await listLines(app), [japaneseLines.abe, japaneseLines.sato, japaneseLines.yamada]);
    await dragListItem(app, 2, 0);
    assert.deepEqual(await listLines(app), [japaneseLines.yamada, japaneseLines.abe, japaneseLines.sato]);
    await clickText(app, ".libraryBibliography .actions button", "文献リストをコピー");
    await waitForToast(app, "3件の文献リストをコピーしました");
    assert.equal(await lastCopied(app), [japaneseLines.yamada, japaneseLines.abe, japaneseLines.sato].join("\n"));
  });

  test("changes its lines, in the same order, when the style is switched to APA", async () => {
    await chooseOption(app, '.libraryBibliography select[aria-label="文献リストの引用形式"]', "APA 第7版");
    await app.waitFor(() => document.querySelector(".libraryBibliography ol li span").textContent.includes("(2019)"));
    assert.deepEqual(await listLines(app), [apaLines.yamada, apaLines.abe, apaLines.sato]);
    await clickText(app, ".libraryBibliography .actions button", "文献リストをコピー");
    await app.waitFor((text) => window.__e2e.copied.at(-1) === text, { args: [[apaLines.yamada, apaLines.abe, apaLines.sato].join("\n")] });
  });

  test("takes a placeholder inserted at the caret and a new default style", async () => {
    await clickText(app, ".libraryBibliography .actions button", "引用形式を編集");
    await clickText(app, ".templateList button", "最小形式");
    // Caret just after the first placeholder, then a typed space, then the inserted one.
    await type(app, ".card.editor textarea", "\uE011" + "\uE014".repeat(5) + " ");
    await clickText(app, ".tokens button", "雑誌名");
    assert.equal(await app.execute(() => document.querySelector(".card.editor textarea").value), "[著者名] [雑誌名]（[発行年]）[論文タイトル]");
    await clickText(app, ".card.editor .actions button", "この書式を使用");
    await app.waitFor(() => document.querySelector(".templateList button.active .templateDefaultBadge") !== null);
    await clickText(app, "aside nav button", "文献ライブラリ");
    await clickText(app, ".libraryModeTabs button", "文献リスト");
    const lines = await app.waitFor(() => {
      const spans = [...document.querySelectorAll(".libraryBibliography ol li span")];
      return spans.length === 3 && spans.map((s) => s.textContent);
    });
    assert.deepEqual(lines.slice().sort(), [
      "山田 太郎 人文学紀要（2019）近代日本における出版文化の形成",
      "佐藤 健一 地域福祉論集（2018）高齢者の見守り活動と住民組織",
      "阿部 真理 書物学研究（2016）明治期の貸本屋と読者",
    ].sort());
    assert.equal(await app.execute(() => document.querySelector('select[aria-label="文献リストの引用形式"] option:checked').textContent), "最小形式");
  });

  test("changes the in-text copies of every row when a new in-text template becomes a default", async () => {
    const rowCopies = () =>
      app.execute(() => {
        const row = [...document.querySelectorAll(".libraryItemV2")].find((r) => r.textContent.includes("近代日本における出版文化の形成"));
        return [...row.querySelectorAll(".citationCopyRow")].map((c) => [c.querySelector("small").textContent, c.querySelector("b").textContent]);
      });
    await clickText(app, ".libraryModeTabs button", "文献一覧");
    assert.deepEqual(await rowCopies(), [["文中引用", "（山田 2019）"], ["頁付き文中引用", "（山田 2019：1-2）"]]);
    await click(app, ".citationSettings");
    await clickText(app, ".templateList button", "文中引用");
    await clickText(app, ".card.editor .actions button", "規定から外す");
    await clickText(app, ".templateSectionTitle button", "頁なしを追加");
    await type(app, ".card.editor textarea", "\uE010\uE012、");
    await clickText(app, ".tokens button", "巻");
    assert.equal(await app.execute(() => document.querySelector(".card.editor textarea").value), "（[著者姓] [発行年]、[巻]）");
    await clickText(app, ".card.editor .actions button", "規定に設定する");
    await clickText(app, "aside nav button", "文献ライブラリ");
    const copies = await app.waitFor(() => document.querySelector(".citationCopyRow") !== null).then(rowCopies);
    assert.deepEqual(copies.map(([, text]) => text).sort(), ["（山田 2019、12）", "（山田 2019：1-2）"].sort());
    await clickText(app, ".libraryItemV2 .citationCopyRow button", "（山田 2019、12）");
    await waitForToast(app, "文中引用をコピーしました");
    assert.equal(await lastCopied(app), "（山田 2019、12）");
  });
});

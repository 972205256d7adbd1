import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { author, dropFiles, entry, facesArrived, json, notFound, openApp, repoRoot, savedState, waitUntil } from "./harness.mjs";

const pdfBytes = readFileSync(join(repoRoot, "tests/fixtures/pdf/article-issue-year.pdf"));

const listed = (page) => page.$$eval(".bibliographyBuilder li > span", (items) => items.map((item) => item.textContent.slice(0, 1)));

// The items stand where they are drawn once the faces, which change the text's size, have
// arrived and the list has measured them: the same boxes two frames running.
const itemsSettled = async (page) => {
  await facesArrived(page);
  await page.waitForFunction(() => {
    const boxes = JSON.stringify([...document.querySelectorAll(".bibliographyBuilder li")].map((item) => item.getBoundingClientRect().top));
    const settled = boxes === window.lastItemBoxes;
    window.lastItemBoxes = boxes;
    return settled;
  }, null, { polling: "raf" });
};

function selected(id, name) {
  return entry({ id, title: `${name}の研究`, authors: [author(name)], year: "2020", citeSelected: true });
}

const crossrefWork = {
  message: {
    DOI: "10.5555/example.1",
    title: ["福祉国家と家族の変容"],
    author: [{ family: "山田", given: "太郎" }],
    "container-title": ["社会政策研究"],
    published: { "date-parts": [[2022, 4]] },
    volume: "14",
    issue: "2",
    page: "33-58",
    type: "journal-article",
    URL: "https://doi.org/10.5555/example.1",
  },
};

async function previewDoi(page, server) {
  server.answerApi((url) => (url.pathname === "/api/crossref" ? json(crossrefWork) : notFound()));
  await page.fill(".urlImportBar input", "https://doi.org/10.5555/example.1");
  await page.click(".urlSearchButton");
  await page.waitForSelector(".urlPreviewPanel");
  assert.equal(await page.textContent(".urlPreviewHead b"), "福祉国家と家族の変容");
  assert.deepEqual(server.apiRequests, ["/api/crossref?doi=10.5555%2Fexample.1"]);
}

// Each row icon as drawn: its name, its drawing and its size on screen.
const rowIcons = (page) =>
  page.$$eval(".libraryItemV2 .rowIcon", (icons) =>
    icons.map((icon) => {
      const { width, height } = icon.getBoundingClientRect();
      const name = [...icon.classList].find((name) => name.startsWith("rowIcon-")).slice("rowIcon-".length);
      return { name, drawing: icon.innerHTML, width, height };
    }),
  );

export const tests = [
  {
    name: "every row icon shows its own drawing, also after leaving the screen and coming back",
    async run({ browser, server }) {
      const state = { references: [entry({ id: "a", title: "家族の研究", pdfName: "a.pdf", url: "https://example.org/a", tags: ["近代史"] })] };
      const { page, context } = await openApp(browser, server, { state });
      for (const pass of ["first", "again"]) {
        const icons = await rowIcons(page);
        const names = icons.map((icon) => icon.name).sort();
        assert.deepEqual(names, ["clipboard", "clipboard", "externalLink", "externalLink", "fileText", "settings", "sparkles", "tagRemove", "tags", "trash"], pass);
        for (const icon of icons) {
          assert.match(icon.drawing, /<path|<circle|<rect/, `${pass} ${icon.name}`);
          assert.ok(icon.width > 5 && icon.height > 5, `${pass} ${icon.name} ${icon.width}×${icon.height}`);
        }
        const imageOf = (name) => icons.find((icon) => icon.name === name).drawing;
        assert.equal(new Set(["clipboard", "externalLink", "fileText", "settings", "sparkles", "tagRemove", "tags", "trash"].map(imageOf)).size, 8, pass);
        await page.click("nav >> text=設定");
        await page.click("nav >> text=文献ライブラリ");
      }
      await context.close();
    },
  },
  {
    name: "dragging list items reorders them by the pointer's half and survives a tab switch",
    async run({ browser, server }) {
      const state = { references: [selected("a", "あ"), selected("b", "い"), selected("c", "う")] };
      const { page, context } = await openApp(browser, server, { state });
      await page.click(".libraryModeTabs >> text=文献リスト");
      assert.deepEqual(await listed(page), ["あ", "い", "う"]);
      await itemsSettled(page);
      const items = page.locator(".bibliographyBuilder li");
      await items.nth(2).dragTo(items.nth(0), { targetPosition: { x: 40, y: 3 } });
      assert.deepEqual(await listed(page), ["う", "あ", "い"]);
      await items.nth(0).dragTo(items.nth(2), { targetPosition: { x: 40, y: 20 } });
      assert.deepEqual(await listed(page), ["あ", "い", "う"]);
      await items.nth(1).dragTo(items.nth(1));
      assert.deepEqual(await listed(page), ["あ", "い", "う"]);
      assert.equal(await page.locator(".bibliographyBuilder li.dragging, .drop-before, .drop-after").count(), 0);
      await page.click(".libraryModeTabs >> text=文献一覧");
      await page.click(".libraryModeTabs >> text=文献リスト");
      assert.deepEqual(await listed(page), ["あ", "い", "う"]);
      await page.selectOption(".bibliographySortSelect", "yearDesc");
      assert.equal(await page.$eval(".bibliographySortSelect", (select) => select.value), "");
      await context.close();
    },
  },
  {
    name: "a PDF dropped on the drop zone is imported once",
    async run({ browser, server }) {
      server.answerApi(() => notFound());
      const { page, context } = await openApp(browser, server);
      await dropFiles(page, ".libraryDropzone", [{ name: "article-issue-year.pdf", bytes: pdfBytes, type: "application/pdf" }]);
      const references = await waitUntil(async () => {
        const state = await savedState(page);
        return state !== null && state.references.length > 0 && state.references;
      }, "the imported entry", 60000);
      await page.waitForSelector(".busy", { state: "detached", timeout: 60000 });
      assert.equal(references.length, 1);
      assert.equal((await savedState(page)).references.length, 1, "the window's handler did not import it again");
      assert.equal(await page.$eval(".libraryDropzone", (zone) => zone.classList.contains("dragging")), false);
      await context.close();
    },
  },
  {
    name: "Enter while an input method composes does not commit a tag",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: { references: [entry({ id: "a", title: "題" })] } });
      const input = page.locator(".tagAddLine input");
      await input.fill("ふくし");
      await input.evaluate((element) => {
        element.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true }));
        element.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true, isComposing: true }));
        element.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: "福祉" }));
      });
      assert.equal(await page.locator(".tagChip").count(), 0);
      assert.equal(await input.inputValue(), "ふくし");
      await input.press("Enter");
      assert.deepEqual(await page.$$eval(".tagChip", (chips) => chips.map((chip) => chip.textContent)), ["ふくし"]);
      assert.deepEqual((await savedState(page)).references[0].tags, ["ふくし"]);
      await context.close();
    },
  },
  {
    name: "a URL result is added as a new first entry without opening it",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: { references: [entry({ id: "old", title: "既存" })] } });
      await previewDoi(page, server);
      assert.equal(await page.textContent(".urlPreviewActions > button.primary"), "新規文献として追加");
      await page.click(".urlPreviewActions > button.primary");
      await page.waitForSelector(".urlPreviewPanel", { state: "detached" });
      assert.equal(await page.inputValue(".urlImportBar input"), "");
      assert.equal(await page.textContent("main h1"), "文献ライブラリ");
      assert.equal(await page.textContent(".toast"), "確認した書誌情報を文献リストへ追加しました");
      const [first, second] = (await savedState(page)).references;
      assert.equal(first.title, "福祉国家と家族の変容");
      assert.equal(first.documentType, "雑誌論文");
      assert.equal(second.id, "old");
      await context.close();
    },
  },
  {
    name: "a URL result is written over the chosen existing entry",
    async run({ browser, server }) {
      const state = { references: [entry({ id: "p", title: "", pdfName: "scan-01.pdf", memo: "残すメモ" }), entry({ id: "q", title: "別の文献" })] };
      const { page, context } = await openApp(browser, server, { state });
      await previewDoi(page, server);
      await page.click(".urlTargetPickerButton");
      assert.equal(await page.evaluate(() => document.activeElement?.placeholder), "既存文献をタイトル・著者で検索");
      await page.fill(".urlTargetSearch input", "scan");
      await page.click(".urlTargetOptions >> text=scan-01.pdf");
      assert.equal(await page.textContent(".urlTargetPickerButton"), "既存PDFへ紐づけ：scan-01.pdf");
      await page.click("text=選択した既存文献へ紐づける");
      await page.waitForSelector(".urlPreviewPanel", { state: "detached" });
      assert.equal(await page.textContent(".toast"), "取得した書誌情報を既存PDFへ紐付けました");
      const [linked, other] = (await savedState(page)).references;
      assert.equal(linked.id, "p");
      assert.equal(linked.title, "福祉国家と家族の変容");
      assert.equal(linked.memo, "残すメモ");
      assert.equal(other.title, "別の文献");
      await context.close();
    },
  },
];

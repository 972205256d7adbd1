import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { dropFiles, entry, facesArrived, loadedFaces, notFound, openApp, repoRoot, savedState, waitUntil } from "./harness.mjs";

const pdfBytes = readFileSync(join(repoRoot, "tests/fixtures/pdf/article-volume.pdf"));

export const tests = [
  {
    name: "the frame shows brand, navigation, privacy note and the library, as a page in Japanese",
    async run({ browser, server }) {
      const { page, context, errors } = await openApp(browser, server);
      // A screen reader reads the page with the voice of the language it declares.
      assert.ok(await page.evaluate(() => document.documentElement.matches(":lang(ja)")), "the page says it is Japanese");
      assert.equal(await page.textContent(".brand strong"), "文献庫 Sorvane");
      assert.equal(await page.textContent(".brand small"), "文系研究者のための文献管理ツール");
      assert.deepEqual(await page.$$eval("nav button", (buttons) => buttons.map((b) => b.textContent)), [
        "文献ライブラリ",
        "PDFを読み込む",
        "設定",
      ]);
      assert.match(await page.textContent(".privacy"), /ローカルで安全に処理/);
      assert.equal(await page.textContent("main h1"), "文献ライブラリ");
      assert.equal(await page.getAttribute('input[type="file"]', "accept"), "application/pdf");
      const sidebar = await page.$eval(".app > aside", (element) => getComputedStyle(element).width);
      assert.equal(sidebar, "250px");
      assert.deepEqual(errors, []);
      await context.close();
    },
  },
  {
    name: "every face of the stylesheet arrives once the first screen is shown",
    async run({ browser, server }) {
      const { page, context, errors } = await openApp(browser, server, { state: { references: [entry({ id: "a", title: "家族の研究" })] } });
      await facesArrived(page);
      assert.deepEqual(await loadedFaces(page), ["Noto Sans JP 400", "Noto Sans JP 500", "Noto Sans JP 600", "Noto Sans JP 700", "Shippori Mincho 600", "Shippori Mincho 700"]);
      assert.equal(await page.$eval("main h1", (heading) => getComputedStyle(heading).fontFamily), '"Shippori Mincho", serif');
      assert.equal(await page.$eval(".libraryHeader p", (line) => getComputedStyle(line).fontFamily), '"Noto Sans JP", "Yu Gothic UI", sans-serif');
      assert.deepEqual(errors, []);
      await context.close();
    },
  },
  {
    name: "until the faces arrive the page names only the fallbacks, so the first screen does not look for them",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, {
        state: { references: [entry({ id: "a", title: "家族の研究" })] },
        holdFaces: true,
      });
      await page.waitForSelector(".paperTitle");
      const family = (selector) => page.$eval(selector, (element) => getComputedStyle(element).fontFamily);
      assert.equal(await family("main h1"), "serif");
      assert.equal(await family(".libraryHeader p"), '"Yu Gothic UI", sans-serif');
      await context.close();
    },
  },
  {
    name: "of each face only the subsets the page's text uses are in the page, also for a memo and for typed text",
    async run({ browser, server }) {
      // 躑躅 and 鬱 are rare enough to sit in subsets nothing else on the screen needs.
      const { page, context, errors } = await openApp(browser, server, { state: { references: [entry({ id: "a", title: "家族の研究", memo: "躑躅" })] } });
      const covering = (character) =>
        page.evaluate((point) => {
          const inRange = (range) =>
            range.split(",").some((part) => {
              const [from, to = from] = part.trim().slice(2).split("-").map((hex) => parseInt(hex, 16));
              return point >= from && point <= to;
            });
          // A face made in script names its family in quotes.
          return [...document.fonts].filter((face) => face.family.replace(/"/g, "") === "Noto Sans JP" && inRange(face.unicodeRange)).map((face) => face.weight).sort();
        }, character.codePointAt(0));
      await waitUntil(async () => (await covering("躑")).length === 4, "the memo's subset in every weight");
      assert.deepEqual(await covering("鬱"), []);
      await page.fill(".libraryControls input", "鬱");
      await waitUntil(async () => (await covering("鬱")).length === 4, "the typed character's subset");
      const { faces, sheetsWithFaces } = await page.evaluate(() => ({
        faces: document.fonts.size,
        // Not even turned off: a face's sheet put into the page restyles all of it.
        sheetsWithFaces: [...document.styleSheets].filter((sheet) => [...sheet.cssRules].some((rule) => rule instanceof CSSFontFaceRule)).length,
      }));
      // The six stylesheets hold 740 subsets.
      assert.ok(faces < 300, `${faces} faces in the page`);
      assert.equal(sheetsWithFaces, 0);
      assert.deepEqual(errors, []);
      await context.close();
    },
  },
  {
    name: "the narrow step makes the side bar 220 px and the detail screen one column",
    async run({ browser, server }) {
      const state = { references: [entry({ id: "a", title: "題" })] };
      const { page, context } = await openApp(browser, server, { state, viewport: { width: 1150, height: 820 } });
      assert.equal(await page.$eval(".app > aside", (element) => getComputedStyle(element).width), "220px");
      await page.click(".paperTitle");
      // Both boxes in one look: a web face arriving between two looks moves the text.
      const boxes = () =>
        page.evaluate(() => {
          const [card, side] = [".card", ".sidecard"].map((selector) => document.querySelector(selector).getBoundingClientRect());
          return { card: { top: card.top, bottom: card.bottom }, side: { top: side.top } };
        });
      const narrow = await boxes();
      assert.ok(narrow.side.top >= narrow.card.bottom, "the side card stands below the form");
      await page.setViewportSize({ width: 1151, height: 820 });
      const wide = await boxes();
      assert.ok(wide.side.top < wide.card.bottom, "the side card stands beside the form");
      await page.setViewportSize({ width: 900, height: 820 });
      const scrollWidth = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(scrollWidth >= 1040, "a narrow window scrolls instead of squeezing");
      await context.close();
    },
  },
  {
    name: "navigation between library, detail and settings",
    async run({ browser, server }) {
      const state = { references: [entry({ id: "a", title: "家族の研究" })] };
      const { page, context } = await openApp(browser, server, { state });
      await page.click("text=家族の研究");
      assert.equal(await page.textContent("main h1"), "家族の研究");
      assert.equal(await page.$$eval("nav button.active", (buttons) => buttons.length), 0);
      await page.click("text=‹ 文献ライブラリ");
      assert.equal(await page.textContent("main h1"), "文献ライブラリ");
      await page.click("nav >> text=設定");
      assert.equal(await page.textContent("main h1"), "設定");
      assert.equal(await page.textContent("nav button.active"), "設定");
      await page.click("nav >> text=文献ライブラリ");
      assert.equal(await page.textContent("nav button.active"), "文献ライブラリ");
      await context.close();
    },
  },
  {
    name: "a bulk look-up covers the window with the busy overlay and the catalogue hint",
    async run({ browser, server }) {
      let release;
      const answered = new Promise((done) => (release = done));
      server.answerApi(async () => {
        await answered;
        return notFound();
      });
      const state = { references: [entry({ id: "a", title: "地域社会と祭礼の研究", citeSelected: true })] };
      const { page, context } = await openApp(browser, server, { state });
      await page.click(".bulkVerifyButton");
      await page.waitForSelector(".busy");
      const overlay = await page.$eval(".busy", (element) => {
        const box = element.getBoundingClientRect();
        return { width: box.width, height: box.height, hint: element.querySelector("small").textContent };
      });
      assert.deepEqual([overlay.width, overlay.height], [1280, 820]);
      assert.equal(overlay.hint, "PDF本体は送信せず、検索語だけを文献DBへ送ります");
      assert.ok(await page.$eval(".busy svg", (svg) => svg.classList.contains("spin")));
      release();
      await page.waitForSelector(".busy", { state: "detached", timeout: 20000 });
      await context.close();
    },
  },
  {
    name: "files dropped on the side bar are imported as PDFs",
    async run({ browser, server }) {
      server.answerApi(() => notFound());
      const { page, context } = await openApp(browser, server);
      await dropFiles(page, "nav", [
        { name: "article-volume.pdf", bytes: pdfBytes, type: "application/pdf" },
        { name: "notes.txt", bytes: Buffer.from("plain text"), type: "text/plain" },
      ]);
      const references = await waitUntil(async () => {
        const state = await savedState(page);
        return state !== null && state.references.length > 0 && state.references;
      }, "an imported entry", 60000);
      assert.deepEqual(references.map((reference) => reference.pdfName), ["article-volume.pdf"]);
      await page.waitForSelector(".busy", { state: "detached", timeout: 60000 });
      assert.equal(await page.locator(".libraryItemV2").count(), 1);
      await context.close();
    },
  },
  {
    name: "the reset flow empties the library and brings the defaults back",
    async run({ browser, server }) {
      const state = {
        references: [entry({ id: "a", title: "消える文献", tags: ["福祉"] })],
        templates: [{ id: "mine", name: "自作", kind: "bibliography", isDefault: true, body: "[論文タイトル]" }],
        settings: { ocrMode: "off" },
      };
      const { page, context } = await openApp(browser, server, { state });
      await page.click("nav >> text=設定");
      await page.click("text=アプリ・バックアップ");
      await page.click("text=すべてのデータを初期化");
      await page.waitForSelector(".modal.resetConfirmModal");
      await page.click(".resetConfirmModal >> text=キャンセル");
      assert.equal(await page.locator(".resetConfirmModal").count(), 0);
      assert.equal((await savedState(page)).references.length, 1);
      await page.click("text=すべてのデータを初期化");
      await page.click(".resetConfirmModal >> text=初期化する");
      await page.waitForSelector(".toast:has-text('すべてのデータを初期化しました')");
      const saved = await savedState(page);
      assert.deepEqual(saved.references, []);
      assert.deepEqual(saved.templates.map((template) => template.id), ["jp", "apa", "min", "cite", "cite-page"]);
      assert.equal(saved.settings.ocrMode, "ask");
      assert.equal(await page.textContent("main h1"), "文献ライブラリ");
      assert.equal(await page.textContent(".emptyLibrary"), "該当する文献はありません");
      await page.reload();
      await page.waitForSelector(".app");
      assert.equal(await page.textContent(".emptyLibrary"), "該当する文献はありません");
      await context.close();
    },
  },
];

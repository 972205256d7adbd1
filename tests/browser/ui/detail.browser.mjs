import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { entry, json, notFound, openApp, repoRoot, savedState, waitUntil } from "./harness.mjs";

const crossrefAnswer = JSON.parse(readFileSync(join(repoRoot, "web/lookup/fixtures/crossref-works.json"), "utf8"));

const row = (page, label) => page.locator(".compareRow", { has: page.locator(`span:text-is("${label}")`) });
const stored = async (page) => (await savedState(page)).references[0];

export const tests = [
  {
    name: "a look-up fills the strip, one field and then all fields are adopted",
    async run({ browser, server }) {
      server.answerApi((url) => (url.pathname === "/api/crossref" ? json(crossrefAnswer) : notFound()));
      const state = { references: [entry({ id: "a", title: "Religion and the State in Modern Japan" })] };
      const { page, context } = await openApp(browser, server, { state });
      await page.click(".paperTitle");
      await page.click(".tabs >> text=検索候補を選ぶ");
      await page.waitForSelector(".candidateStrip button", { timeout: 30000 });
      await page.waitForSelector(".busy", { state: "detached", timeout: 30000 });
      assert.ok(server.apiRequests.some((path) => path.startsWith("/api/crossref?")));
      const strip = await page.$$eval(".candidateStrip button", (buttons) => buttons.map((b) => b.className));
      assert.equal(strip[0], "active");
      assert.match(await page.textContent(".tabs button.active"), /^検索候補を選ぶ（\d+）$/);
      const source = await page.textContent(".compareRow.head span:nth-child(3)");
      assert.equal(source, "Crossref");

      const yearInput = row(page, "発行年").locator("input");
      await yearInput.fill("1900");
      const hitYear = await row(page, "発行年").locator(".comparisonValue.external > span").textContent();
      await row(page, "発行年").locator(".comparisonValue.external button", { hasText: "採用" }).click();
      assert.equal(await yearInput.inputValue(), hitYear);
      assert.equal((await stored(page)).year, hitYear);

      await page.fill(".compareRow:has(span:text-is('雑誌名')) input", "手で書いた誌名");
      await page.click("text=この候補をすべて採用");
      const merged = await waitUntil(async () => {
        const reference = await stored(page);
        return reference.journal !== "手で書いた誌名" && reference;
      }, "the merged entry");
      const hitJournal = await row(page, "雑誌名").locator(".comparisonValue.external > span").textContent();
      assert.equal(merged.journal, hitJournal);
      assert.equal(await page.inputValue(".compareRow:has(span:text-is('雑誌名')) input"), hitJournal);
      await context.close();
    },
  },
  {
    name: "a web address in the smart search box is imported into the entry",
    async run({ browser, server }) {
      server.answerApi((url) =>
        url.pathname === "/api/crossref"
          ? json({ message: { DOI: "10.5555/x", title: ["取り込んだ題名"], type: "journal-article", "container-title": ["誌"] } })
          : notFound(),
      );
      const state = { references: [entry({ id: "a", title: "仮の題", memo: "残す" })] };
      const { page, context } = await openApp(browser, server, { state });
      await page.click(".paperTitle");
      await page.click(".tabs >> text=書誌情報");
      await page.click(".tabs button:nth-child(2)");
      await page.waitForSelector(".busy", { state: "detached", timeout: 30000 });
      await page.fill(".detailSmartSearch input", "HTTPS://DOI.ORG/10.5555/x");
      assert.equal(await page.textContent(".detailSmartSearch button.primary"), "URLからこの文献を確定");
      await page.press(".detailSmartSearch input", "Enter");
      await page.waitForSelector(".toast");
      const reference = await waitUntil(async () => {
        const current = await stored(page);
        return current.title === "取り込んだ題名" && current;
      }, "the imported title");
      assert.equal(reference.memo, "残す");
      assert.equal(await page.inputValue(".detailSmartSearch input"), "HTTPS://DOI.ORG/10.5555/x");
      assert.equal(await page.textContent("main h1"), "取り込んだ題名");
      await context.close();
    },
  },
  {
    name: "a placeholder is inserted at the caret of the template text",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server);
      await page.click("nav >> text=設定");
      const body = page.locator(".editor textarea");
      const before = await body.inputValue();
      await body.click();
      await page.keyboard.press("Control+Home");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("Shift+ArrowRight");
      await page.keyboard.press("Shift+ArrowRight");
      await page.click(".tokens button:text-is('＋ DOI')");
      const after = await body.inputValue();
      assert.equal(after, `${before.slice(0, 1)}[DOI]${before.slice(3)}`);
      const saved = await savedState(page);
      assert.ok(saved.templates.some((template) => template.body === after));
      await context.close();
    },
  },
];

// A library far longer than the window: only rows near the view are in the page, yet every row is
// reachable by scrolling, by keyboard and by search.
import assert from "node:assert/strict";
import { author, entry, openApp, savedState, waitUntil } from "./harness.mjs";

const count = 3000;
const titleOf = (i) => `長い文献一覧の研究 ${i}`;

function longLibrary({ selected = false } = {}) {
  return {
    references: Array.from({ length: count }, (_, i) =>
      entry({
        id: `long-${i}`,
        title: titleOf(i),
        authors: [author(`著者${String(i).padStart(4, "0")}`)],
        year: "2020",
        // Every seventh row is taller, so rows are measured rather than assumed.
        memo: i % 7 === 0 ? "一行目\n二行目\n三行目\n四行目" : "",
        tags: i % 3 === 0 ? ["家族", "地域"] : [],
        citeSelected: selected,
      }),
    ),
  };
}

const listCount = (page) => page.$eval(".libraryListV2", (list) => Number(list.querySelector("[aria-setsize]")?.getAttribute("aria-setsize") ?? 0));
const renderedRows = (page) => page.locator(".libraryItemV2").count();

/** Scrolls the window until the row with the title is on screen; returns its locator. */
async function scrollToRow(page, title) {
  const row = page.locator(".libraryItemV2", { has: page.locator(".paperTitle", { hasText: new RegExp(`^${title}$`) }) });
  await waitUntil(async () => {
    if ((await row.count()) === 1) {
      await row.scrollIntoViewIfNeeded();
      return true;
    }
    // Rows run in list order: jump towards the row by what is shown now.
    const direction = await page.evaluate((wanted) => {
      const numbers = [...document.querySelectorAll(".libraryItemV2 .paperTitle")].map((b) => Number(b.textContent.split(" ").pop()));
      return wanted > Math.max(...numbers) ? 1 : -1;
    }, Number(title.split(" ").pop()));
    await page.evaluate((sign) => window.scrollBy(0, sign * window.innerHeight * 3), direction);
    return false;
  }, `row ${title}`, 30000);
  return row;
}

/** Each rendered row's place on screen, and whether any stretch of the view between rows is empty. */
const viewIsCovered = (page) =>
  page.evaluate(() => {
    const list = document.querySelector(".libraryListV2").getBoundingClientRect();
    const boxes = [...document.querySelectorAll(".libraryItemV2")].map((row) => row.getBoundingClientRect());
    for (let y = Math.max(list.top, 0); y < Math.min(list.bottom, innerHeight); y += 4) {
      const near = boxes.some((box) => box.top - 8 <= y && box.bottom + 8 >= y);
      if (!near) return false;
    }
    return true;
  });

const activeLabel = (page) =>
  page.evaluate(() => {
    const active = document.activeElement;
    const row = active?.closest("[data-index]");
    return { index: row ? Number(row.dataset.index) : -1, label: active?.getAttribute("aria-label") ?? active?.textContent?.trim() ?? "", type: active?.type ?? "" };
  });

export const tests = [
  {
    name: "a far row's memo is edited and saved, and keeps focus and caret while the list scrolls away and back",
    async run({ browser, server }) {
      const { page, context, errors } = await openApp(browser, server, { state: longLibrary() });
      assert.equal(await listCount(page), count);
      assert.ok((await renderedRows(page)) < 80, "only rows near the view are in the page");
      const height = await page.evaluate(() => document.documentElement.scrollHeight);
      assert.ok(height > count * 100, `one scroll bar spans every row (${height} px)`);

      const row = await scrollToRow(page, titleOf(2400));
      const memo = row.locator(".memoCell textarea");
      await memo.click();
      await page.keyboard.type("第4章");
      await page.evaluate(() => window.scrollBy(0, -window.innerHeight * 20));
      await page.waitForTimeout(100);
      await page.keyboard.type("を再読");
      await page.evaluate(() => window.scrollBy(0, window.innerHeight * 20));
      await page.keyboard.type("する");
      assert.equal(await memo.inputValue(), "第4章を再読する");
      assert.deepEqual(
        await memo.evaluate((field) => [document.activeElement === field, field.selectionStart, field.value.length]),
        [true, 8, 8],
      );
      const stored = await waitUntil(async () => {
        const state = await savedState(page);
        return state.references[2400].memo === "第4章を再読する" && state;
      }, "the memo saved");
      assert.equal(stored.references.filter((reference) => reference.memo === "第4章を再読する").length, 1);
      assert.deepEqual(errors, []);
      await context.close();
    },
  },
  {
    name: "Tab and Shift+Tab cross the edge of the rendered rows into rows that were not in the page",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: longLibrary() });
      await scrollToRow(page, titleOf(1500));
      // The last row in the page, found and focused in one step, before the list can move on.
      const lastRendered = await page.evaluate(() => {
        const rows = [...document.querySelectorAll(".libraryListV2 [data-index]")];
        const last = rows.reduce((a, b) => (Number(b.dataset.index) > Number(a.dataset.index) ? b : a));
        last.querySelector(".deleteCell").focus();
        return Number(last.dataset.index);
      });
      await page.keyboard.press("Tab");
      assert.deepEqual(await activeLabel(page), { index: lastRendered + 1, label: "", type: "checkbox" });
      const inView = () =>
        page.evaluate(() => {
          const box = document.activeElement.closest("[data-index]").getBoundingClientRect();
          return box.top >= 0 && box.bottom <= innerHeight;
        });
      await waitUntil(inView, "the focused row scrolled into view");
      // Through the row to its last control, then on into the next row.
      for (let i = 0; i < 40 && (await activeLabel(page)).label !== "文献を削除"; i++) await page.keyboard.press("Tab");
      assert.deepEqual(await activeLabel(page), { index: lastRendered + 1, label: "文献を削除", type: "button" });
      await page.keyboard.press("Tab");
      assert.equal((await activeLabel(page)).index, lastRendered + 2);

      const firstRendered = await page.evaluate(() => {
        const rows = [...document.querySelectorAll(".libraryListV2 [data-index]")].filter((row) => row !== document.activeElement.closest("[data-index]"));
        const first = rows.reduce((a, b) => (Number(b.dataset.index) < Number(a.dataset.index) ? b : a));
        first.querySelector(".citeCheckV2 input").focus();
        return Number(first.dataset.index);
      });
      await page.keyboard.press("Shift+Tab");
      assert.deepEqual(await activeLabel(page), { index: firstRendered - 1, label: "文献を削除", type: "button" });
      await waitUntil(inView, "the focused row scrolled into view");
      await context.close();
    },
  },
  {
    name: "Tab enters the list at the first row in the page and leaves it past the list's first and last entry",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: longLibrary() });
      // The last control before the list, focused without scrolling the window.
      const focusBeforeList = () =>
        page.evaluate(() => {
          const list = document.querySelector(".libraryListV2");
          const before = [...document.querySelectorAll("button, input, select, textarea")].filter(
            (control) => control.compareDocumentPosition(list) & Node.DOCUMENT_POSITION_FOLLOWING && !control.disabled,
          );
          before[before.length - 1].focus({ preventScroll: true });
          return before[before.length - 1].textContent;
        });
      const outsideList = () => page.evaluate(() => !document.activeElement?.closest(".libraryListV2"));

      const beforeText = await focusBeforeList();
      await page.keyboard.press("Tab");
      assert.deepEqual(await activeLabel(page), { index: 0, label: "", type: "checkbox" });
      await page.keyboard.press("Shift+Tab");
      assert.ok(await outsideList(), "Shift+Tab from the first entry leaves the list");
      assert.equal(await page.evaluate(() => document.activeElement.textContent), beforeText);

      await scrollToRow(page, titleOf(1500));
      // Once the rows in the page have settled after the scroll (the same first row twice running).
      const firstRow = () => page.evaluate(() => Math.min(...[...document.querySelectorAll(".libraryListV2 [data-index]")].map((row) => Number(row.dataset.index))));
      let seen = -1;
      const firstInPage = await waitUntil(async () => {
        const now = await firstRow();
        const settled = now === seen;
        seen = now;
        return settled && now;
      }, "the rows in the page settled");
      assert.ok(firstInPage > 1000);
      await focusBeforeList();
      await page.keyboard.press("Tab");
      assert.deepEqual(await activeLabel(page), { index: firstInPage, label: "", type: "checkbox" });

      const last = await scrollToRow(page, titleOf(count - 1));
      await last.locator(".deleteCell").focus();
      await page.keyboard.press("Tab");
      assert.ok(await outsideList(), "Tab from the last entry leaves the list");
      await context.close();
    },
  },
  {
    name: "rows scrolled far are shown again in the same elements, each with only its own entry's content",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: longLibrary() });
      // Text of separators only stays in a tag field; it belongs to the first entry alone.
      await page.locator('.libraryListV2 [data-index="0"] .tagAddLine input').fill(" 、");
      // A memo field resized and scrolled by hand: its element goes on to show other entries.
      await page.$eval('.libraryListV2 [data-index="7"] .memoCell textarea', (field) => {
        field.style.height = "30px";
        field.scrollTop = 40;
        window.touchedField = field;
      });
      await page.waitForFunction(() => window.touchedField.scrollTop > 0);
      await page.locator('.libraryListV2 [data-index="1"] .memoCell textarea').focus();
      const scrollScreens = async (screens) => {
        for (let screen = 0; screen < screens; screen++) {
          await page.evaluate(() => window.scrollBy(0, window.innerHeight));
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
          const indexes = await page.$$eval(".libraryListV2 [data-index]", (rows) => {
            for (const row of document.querySelectorAll(".libraryItemV2")) window.rowElements?.add(row);
            return rows.map((row) => row.dataset.index);
          });
          for (const index of indexes) rowsShown.add(index);
        }
      };
      const rowsShown = new Set();
      // Every row element seen in the page, sampled after each screen scrolled.
      await page.evaluate(() => (window.rowElements = new Set()));
      await scrollScreens(30);
      const rowsMade = await page.evaluate(() => window.rowElements.size);
      const rows = await page.$$eval(".libraryListV2 [data-index]", (slots) =>
        slots.map((slot) => ({
          index: Number(slot.dataset.index),
          title: slot.querySelector(".paperTitle").textContent,
          memoLines: slot.querySelector(".memoCell textarea").value.split("\n").length,
          pendingTag: slot.querySelector(".tagAddLine input").value,
        })),
      );
      assert.ok(rowsShown.size > 200, `the scroll went past many rows (${rowsShown.size})`);
      // The list grows to the rows that fill the view and one more now and then as row heights
      // vary, but makes no element per row scrolled past.
      assert.ok(rowsMade < rowsShown.size / 4, `${rowsMade} row elements made while scrolling past ${rowsShown.size} rows`);
      const indexes = rows.map((row) => row.index);
      assert.deepEqual(indexes, [...indexes].sort((a, b) => a - b), "the rows stand in the page in list order");
      assert.deepEqual(await activeLabel(page), { index: 1, label: `${titleOf(1)}のメモ`, type: "textarea" }, "the memo kept its focus");
      const touched = await page.evaluate(() => {
        const field = window.touchedField;
        return { inPage: field.isConnected, index: field.closest("[data-index]")?.dataset.index, height: field.style.height, scrollTop: field.scrollTop };
      });
      assert.ok(touched.inPage && touched.index !== "7", "the resized field's element shows another entry");
      assert.deepEqual([touched.height, touched.scrollTop], ["", 0], "the other entry's memo starts at its own size and top");
      for (const row of rows.filter((row) => row.index > 1)) {
        assert.deepEqual([row.title, row.memoLines, row.pendingTag], [titleOf(row.index), row.index % 7 === 0 ? 4 : 1, ""], `row ${row.index}`);
      }
      await context.close();
    },
  },
  {
    name: "rows flung past are drawn light, a jump and the focused row stay whole, and every row is whole again once the scroll stops",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: longLibrary() });
      const memo = page.locator('.libraryListV2 [data-index="1"] .memoCell textarea');
      await memo.focus();
      await page.keyboard.type("途中");
      const flung = await page.evaluate(async () => {
        const frame = () => new Promise((done) => requestAnimationFrame(done));
        const seen = [];
        for (let step = 0; step < 6; step++) {
          window.scrollBy(0, window.innerHeight * 2);
          await frame();
          const slots = [...document.querySelectorAll(".libraryListV2 [data-index]")];
          seen.push({
            passing: slots.filter((slot) => slot.querySelector(".passingRow")).length,
            whole: slots.filter((slot) => slot.querySelector(".libraryItemV2")).map((slot) => Number(slot.dataset.index)),
            passingLines: [...document.querySelectorAll(".passingRow b")].map((line) => line.textContent),
          });
        }
        return seen;
      });
      assert.equal(flung[0].passing, 0, "the first long step is a jump: it lands on whole rows");
      for (const frame of flung.slice(1)) {
        assert.ok(frame.passing > 5, `rows in view are drawn light while flung: ${JSON.stringify(flung.map((seen) => seen.passing))}`);
        assert.deepEqual(frame.whole, [1], "only the focused row is whole");
        assert.ok(frame.passingLines.every((line) => /^長い文献一覧の研究 \d+$/.test(line)), "a light row shows its title");
      }
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done)))));
      assert.equal(await page.locator(".passingRow").count(), 0, "no light row once the scroll stopped");
      const shown = await page.$$eval(".libraryListV2 [data-index]", (slots) =>
        slots.map((slot) => [Number(slot.dataset.index), slot.querySelector(".paperTitle").textContent]),
      );
      for (const [index, title] of shown) assert.equal(title, titleOf(index));
      assert.ok(shown.some(([index]) => index > 60), "the rows far down are whole");
      assert.deepEqual(await activeLabel(page), { index: 1, label: `${titleOf(1)}のメモ`, type: "textarea" }, "the memo kept its focus");
      assert.equal(await memo.inputValue(), "途中");
      // A scroll within the view draws whole rows at once.
      await page.evaluate(() => window.scrollBy(0, 200));
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
      assert.equal(await page.locator(".passingRow").count(), 0);
      await context.close();
    },
  },
  {
    name: "a search that empties the list and one that refills it show the matching rows at once, and a fling right after follows every step",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: longLibrary() });
      await scrollToRow(page, titleOf(2000));
      await page.fill(".search input", "該当しない語");
      await page.waitForSelector(".emptyLibrary");
      assert.equal(await renderedRows(page), 0);
      await page.fill(".search input", "研究 29");
      await waitUntil(async () => (await listCount(page)) === 111, "the rows with 29 in their number");
      // The new list comes with the rows in view; those beyond it join once the list stays the same.
      const rowsBelowView = () => page.evaluate(() => [...document.querySelectorAll(".libraryItemV2")].some((row) => row.getBoundingClientRect().top > innerHeight));
      await waitUntil(rowsBelowView, "rows below the view in the page");
      await page.fill(".search input", "");
      await waitUntil(async () => (await listCount(page)) === count, "every row back");
      assert.ok(await viewIsCovered(page), "no blank stretch in the view");
      // Rows measured above the view as it moves correct the offset; no step may be undone by it.
      const steps = await page.evaluate(async () => {
        const frame = () => new Promise((done) => requestAnimationFrame(done));
        const moved = [];
        for (let step = 0; step < 6; step++) {
          const from = window.scrollY;
          window.scrollBy(0, window.innerHeight * 2);
          await frame();
          moved.push((window.scrollY - from) / window.innerHeight);
        }
        return moved;
      });
      assert.ok(steps.every((step) => step > 1.5), `every step of two views moved the window: ${steps}`);
      await scrollToRow(page, titleOf(2999));
      assert.ok(await viewIsCovered(page), "no blank stretch at the end");
      await context.close();
    },
  },
  {
    name: "a row deleted far down the list leaves its neighbours in view and the document without it",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: longLibrary() });
      page.on("dialog", (dialog) => dialog.accept());
      const row = await scrollToRow(page, titleOf(2222));
      await row.locator(".deleteCell").click();
      await waitUntil(async () => (await listCount(page)) === count - 1, "one row fewer");
      assert.equal(await page.locator(".paperTitle", { hasText: /^長い文献一覧の研究 2222$/ }).count(), 0);
      for (const neighbour of [2221, 2223]) {
        assert.equal(await page.locator(".paperTitle", { hasText: new RegExp(`^長い文献一覧の研究 ${neighbour}$`) }).count(), 1, `${neighbour} still shown`);
      }
      assert.ok(await viewIsCovered(page), "no blank stretch where the row was");
      const stored = await waitUntil(async () => {
        const state = await savedState(page);
        return state.references.length === count - 1 && state;
      }, "the deletion saved");
      assert.equal(stored.references.some((reference) => reference.id === "long-2222"), false);
      await context.close();
    },
  },
  {
    name: "an item dragged to the edge of a long reference list scrolls it and drops far from where it started",
    async run({ browser, server }) {
      const { page, context } = await openApp(browser, server, { state: longLibrary({ selected: true }) });
      await page.click(".libraryModeTabs >> text=文献リスト");
      assert.equal(await page.textContent(".bibliographyBuilderHead b"), `文献リスト：${count}件`);
      const items = page.locator(".bibliographyBuilder li");
      assert.ok((await items.count()) < 60, "only items near the view are in the page");
      const lines = () => page.$$eval(".bibliographyBuilder li > span", (spans) => spans.map((span) => span.textContent));
      const [dragged] = await lines();
      const scroller = page.locator(".bibliographyScroller");
      const start = await items.first().boundingBox();
      await page.mouse.move(start.x + 60, start.y + start.height / 2);
      await page.mouse.down();
      // The list's place is read before every move: a web face arriving meanwhile moves the page.
      for (let i = 0; i < 40; i++) {
        const edge = await scroller.boundingBox();
        await page.mouse.move(edge.x + 80, edge.y + edge.height - 4 - (i % 2));
      }
      const box = await scroller.boundingBox();
      const scrolled = await scroller.evaluate((element) => element.scrollTop);
      assert.ok(scrolled > 150, `the list scrolled while the item was held at its edge (${scrolled} px)`);
      // Away from the edges the list stops scrolling; the item under the pointer there is the target.
      const middle = { x: box.x + 80, y: box.y + box.height / 2 };
      await page.mouse.move(middle.x, middle.y);
      await page.mouse.move(middle.x, middle.y + 1);
      const target = await page.evaluate(({ x, y }) => {
        const item = document.elementFromPoint(x, y).closest("li");
        return { top: item.getBoundingClientRect().top, line: item.querySelector("span").textContent };
      }, middle);
      await page.mouse.move(middle.x, target.top + 4);
      await page.mouse.move(middle.x, target.top + 5);
      await page.mouse.up();
      await waitUntil(async () => {
        const shown = await lines();
        const at = shown.indexOf(target.line);
        return at > 0 && shown[at - 1] === dragged;
      }, "the dragged item just before the target");
      await scroller.evaluate((element) => (element.scrollTop = 0));
      await waitUntil(async () => (await lines())[0] !== dragged, "the first item moved away");
      assert.equal(await page.locator(".bibliographyBuilder li.dragging, .drop-before, .drop-after").count(), 0);
      await context.close();
    },
  },
];

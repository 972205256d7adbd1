// The library screen with a long-used library: far more rows than the window holds.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { click, clickText, restart, retype, startApp, stateKey, stopApp, storedState, type, waitForMirror } from "./servers/pageTools.mjs";
import { entry } from "../fixtures/storedEntry.mjs";
import { freshFolders } from "./webdriver.mjs";

const count = 3000;
// A long-used library; it is stored newer than the database copy, so it is what loads.
const references = Array.from({ length: count }, (_, i) =>
  entry({
    id: `library-${i}`,
    title: i % 10 === 0 ? `近世出版文化の研究 ${i}` : `地域社会と福祉 ${i}`,
    authors: [{ familyName: "山田", givenName: `${i}郎`, displayName: `山田 ${i}郎` }],
    year: String(1990 + (i % 30)),
    journal: "社会学評論",
    volume: String(i),
    issue: "1",
    pages: "1-20",
    tags: i % 2 ? ["福祉"] : [],
  }),
);

// The list's own count of its shown rows (only rows near the view are in the page).
const listCount = (app) => app.execute(() => Number(document.querySelector(".libraryListV2 [aria-setsize]")?.getAttribute("aria-setsize") ?? 0));

/** Scrolls until the entry's row is in the page and on screen; returns its place in the list. */
function scrollToEntry(app, id) {
  return app.executeAsync(async (id) => {
    const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const wanted = Number(id.split("-").pop());
    // Rows keep library order, so jump near the row by its share of the list, then close in.
    const total = Number(document.querySelector(".libraryListV2 [aria-setsize]").getAttribute("aria-setsize"));
    window.scrollTo(0, (wanted / total) * document.documentElement.scrollHeight - innerHeight);
    await nextFrame();
    for (let step = 0; step < 100; step++) {
      const row = [...document.querySelectorAll(".libraryListV2 [data-index]")].find((slot) => slot.querySelector(".paperTitle")?.textContent.endsWith(` ${wanted}`));
      if (row) {
        row.scrollIntoView({ block: "center" });
        await nextFrame();
        await nextFrame();
        return Number(row.dataset.index);
      }
      const shown = [...document.querySelectorAll(".libraryItemV2 .paperTitle")].map((title) => Number(title.textContent.split(" ").pop()));
      window.scrollBy(0, (wanted > Math.max(...shown) ? 1 : -1) * innerHeight);
      await nextFrame();
    }
    throw new Error(`row ${id} not reached`);
  }, id);
}

const pressKeys = (app, ...keys) =>
  app.call("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: keys.flatMap((key) => [{ type: "keyDown", value: key }]).concat([...keys].reverse().map((key) => ({ type: "keyUp", value: key }))) }],
  });
const tab = "\uE004";
const shift = "\uE008";

const focusedPlace = (app) =>
  app.execute(() => ({
    index: Number(document.activeElement?.closest("[data-index]")?.dataset.index ?? -1),
    control: document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.type,
  }));

describe("a library of three thousand entries", () => {
  const folders = freshFolders();
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    app = await startApp(folders);
    await waitForMirror(app, folders);
    await app.execute(
      (key, references) => {
        const state = JSON.parse(localStorage.getItem(key));
        state.references = references;
        localStorage.setItem(key, JSON.stringify(state));
        localStorage.setItem(`${key}-revision`, "1000000");
      },
      stateKey,
      references,
    );
    app = await restart(app, folders);
  });
  after(async () => {
    await stopApp(app);
    folders.remove();
  });

  test("counts every entry, narrows by search and builds the list from a selection of all", async () => {
    assert.equal(await listCount(app), count);
    assert.ok((await app.execute(() => document.querySelectorAll(".libraryItemV2").length)) < 100, "only rows near the view are in the page");

    await type(app, ".search input", "近世出版");
    await app.waitFor(() => document.querySelector(".libraryListV2 [aria-setsize]")?.getAttribute("aria-setsize") === "300");

    await clickText(app, "button", "すべて（全件選択）");
    await app.waitFor((count) => document.querySelector(".libraryListV2 [aria-setsize]")?.getAttribute("aria-setsize") === String(count), { args: [count] });
    const header = await app.execute(() => document.querySelector(".libraryHeader p").textContent);
    assert.equal(header, `${count}件の文献・文献リスト選択中 ${count}件`);
    await waitForMirror(app, folders);
    const stored = await storedState(app);
    assert.equal(stored.references.filter((item) => item.citeSelected).length, count);
    assert.ok(stored.references.every((item) => item.updatedAt === references[0].updatedAt), "selection leaves updatedAt alone");
  });

  test("an item dragged to the edge of the long reference list scrolls it, and drops far down", async () => {
    await clickText(app, ".libraryModeTabs button", `文献リスト ${count}`);
    const moved = await app.executeAsync(async () => {
      const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      const scroller = document.querySelector(".bibliographyScroller");
      const view = scroller.getBoundingClientRect();
      const first = scroller.querySelector("li");
      const dragged = first.querySelector("span").textContent;
      const drag = (type, element, y) => element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, clientX: view.left + 80, clientY: y }));
      drag("dragstart", first, first.getBoundingClientRect().top + 5);
      await nextFrame();
      // Held near the bottom edge, as the pointer would be, the list scrolls under it.
      for (let i = 0; i < 30; i++) {
        const y = view.bottom - 5;
        drag("dragover", document.elementFromPoint(view.left + 80, y).closest("li"), y);
        await nextFrame();
      }
      const scrolled = scroller.scrollTop;
      const y = view.top + view.height / 2;
      const target = document.elementFromPoint(view.left + 80, y).closest("li");
      const top = target.getBoundingClientRect().top + 3;
      drag("dragover", target, top);
      await nextFrame();
      const targetText = target.querySelector("span").textContent;
      const targetIndex = Number(target.dataset.index);
      drag("drop", target, top);
      drag("dragend", first, top);
      // A loaded machine may take several frames to draw a reordered list of thousands.
      const droppedBefore = () => {
        const lines = [...scroller.querySelectorAll("li > span")].map((span) => span.textContent);
        const at = lines.indexOf(targetText);
        return at > 0 && lines[at - 1] === dragged;
      };
      for (let waited = 0; waited < 100 && !droppedBefore(); waited++) await nextFrame();
      return { scrolled, before: droppedBefore(), targetIndex };
    });
    try {
      assert.ok(moved.scrolled > 150, `the list scrolled while the item was held at its edge (${moved.scrolled} px)`);
      assert.ok(moved.targetIndex > 5, `dropped far from the start (${moved.targetIndex})`);
      assert.ok(moved.before, "the dragged item sits just before the item it was dropped on");
    } finally {
      // The later checks start from the library list with nothing selected, whatever happened here.
      await clickText(app, ".libraryModeTabs button", "文献一覧");
      await clickText(app, "button", "選択解除");
      await app.waitFor(() => document.querySelector(".libraryHeader p").textContent.endsWith(" 0件"));
    }
  });

  test("a far row's memo is typed into and saved", async () => {
    const index = await scrollToEntry(app, "library-2400");
    await type(app, `.libraryListV2 [data-index="${index}"] .memoCell textarea`, "第4章を再読");
    await app.waitFor(() => document.activeElement?.value === "第4章を再読");
    const text = await waitForMirror(app, folders);
    assert.equal(JSON.parse(text).references.find((item) => item.id === "library-2400").memo, "第4章を再読");
  });

  test("Tab and Shift+Tab cross the edge of the rendered rows", async () => {
    await scrollToEntry(app, "library-1500");
    const last = await app.execute(() => {
      const rows = [...document.querySelectorAll(".libraryListV2 [data-index]")];
      const row = rows.reduce((a, b) => (Number(b.dataset.index) > Number(a.dataset.index) ? b : a));
      row.querySelector(".deleteCell").focus();
      return Number(row.dataset.index);
    });
    await pressKeys(app, tab);
    await app.waitFor((next) => Number(document.activeElement?.closest("[data-index]")?.dataset.index) === next, { args: [last + 1] });
    assert.deepEqual(await focusedPlace(app), { index: last + 1, control: "checkbox" });
    await pressKeys(app, shift, tab);
    await app.waitFor((back) => Number(document.activeElement?.closest("[data-index]")?.dataset.index) === back, { args: [last] });
    assert.deepEqual(await focusedPlace(app), { index: last, control: "文献を削除" });
    const onScreen = await app.execute(() => {
      const box = document.activeElement.closest("[data-index]").getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight;
    });
    assert.ok(onScreen, "the focused row is scrolled into view");
  });

  test("a search that empties the list and one that refills it", async () => {
    await retype(app, ".search input", "どこにもない語");
    await app.waitFor(() => document.querySelector(".emptyLibrary") !== null);
    await click(app, ".librarySearchClear");
    await app.waitFor((count) => document.querySelector(".libraryListV2 [aria-setsize]")?.getAttribute("aria-setsize") === String(count), { args: [count] });
    assert.ok((await app.execute(() => document.querySelectorAll(".libraryItemV2").length)) > 3, "rows are shown again");
  });

  test("a row deleted while scrolled far down", async () => {
    const index = await scrollToEntry(app, "library-2222");
    await click(app, `.libraryListV2 [data-index="${index}"] .deleteCell`);
    await app.call("POST", "/alert/accept", {});
    await app.waitFor((count) => document.querySelector(".libraryListV2 [aria-setsize]")?.getAttribute("aria-setsize") === String(count - 1), { args: [count] });
    const shown = await app.execute(() => [...document.querySelectorAll(".libraryItemV2 .paperTitle")].map((title) => title.textContent));
    assert.ok(!shown.some((title) => title.endsWith(" 2222")), "the deleted row is gone");
    assert.ok(shown.some((title) => title.endsWith(" 2221")) && shown.some((title) => title.endsWith(" 2223")), "its neighbours stay in view");
    const text = await waitForMirror(app, folders);
    const stored = JSON.parse(text).references;
    assert.equal(stored.length, count - 1);
    assert.equal(stored.some((item) => item.id === "library-2222"), false);
  });
});

// One pass through the library screen with a library of fifty entries.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { clickText, restart, startApp, stateKey, stopApp, storedState, type, waitForMirror } from "./servers/pageTools.mjs";
import { entry } from "../fixtures/storedEntry.mjs";
import { freshFolders } from "./webdriver.mjs";

const count = 50;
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

describe("a library of fifty entries", () => {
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

  test("shows every entry, narrows by search and builds the list from a selection of all", async () => {
    const rows = () => app.execute(() => document.querySelectorAll(".libraryItemV2").length);
    assert.equal(await rows(), count);

    await type(app, ".search input", "近世出版");
    await app.waitFor(() => document.querySelectorAll(".libraryItemV2").length === 5);

    await clickText(app, "button", "すべて（全件選択）");
    await app.waitFor(() => document.querySelectorAll(".libraryItemV2").length === 50);
    const header = await app.execute(() => document.querySelector(".libraryHeader p").textContent);
    assert.equal(header, `${count}件の文献・文献リスト選択中 ${count}件`);
    await waitForMirror(app, folders);
    const stored = await storedState(app);
    assert.equal(stored.references.filter((item) => item.citeSelected).length, count);
    assert.ok(stored.references.every((item) => item.updatedAt === references[0].updatedAt), "selection leaves updatedAt alone");

    await clickText(app, "button", "選択解除");
    await app.waitFor(() => document.querySelector(".libraryHeader p").textContent.endsWith(" 0件"));
  });
});

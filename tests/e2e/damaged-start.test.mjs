// Starting the real application on damaged saves: what cannot be read is kept, the user is told,
// and what can be read is loaded.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { waitForMirror } from "./servers/pageTools.mjs";
import { queryDatabase } from "./sqlite.mjs";
import { freshFolders, launchApp } from "./webdriver.mjs";

const stateKey = "sorvane-meridane-quorvel-v1";
const keptAsideMessage = "読み込めない保存データがあったため、上書きせずに退避しました。";
const leftOutMessage = (count) => `読み込めない項目が${count}件あったため、除いて読み込みました。元の保存データは退避してあります。`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const entry = (id, title, fields = {}) => ({ id, title, authors: [], tags: [], citeSelected: false, candidates: {}, ...fields });
const documentOf = (references) => JSON.stringify({ references });

describe("a start on damaged saves", () => {
  const folders = freshFolders();
  const databaseFile = () => join(folders.config, "sorvane.db");
  let app;
  before(async () => {
    app = await launchApp({ folders });
    await waitForStart();
  });
  after(async () => {
    await app?.quit();
    folders.remove();
  });

  async function waitForStart() {
    await app.waitFor(() => document.querySelector(".busy") === null && document.querySelector("button") !== null);
  }

  // Both copies as given (null: none), earlier kept texts removed, then the interface started afresh.
  async function restartWith({ local, mirror }) {
    // The start's own write-back reaches the database after the first screen; seeding before it
    // lands would race with it.
    await waitForMirror(app, folders, 30000);
    await app.executeAsync(
      async (key, localText, mirrored) => {
        const bridge = window.__SORVANE_BRIDGE__;
        const db = await bridge.invoke("plugin:sql|load", { db: "sqlite:sorvane.db" });
        const run = (query, values = []) => bridge.invoke("plugin:sql|execute", { db, query, values });
        await run("DELETE FROM app_settings WHERE key LIKE 'application_state%'");
        if (mirrored) {
          await run("INSERT INTO app_settings (key, value) VALUES ($1, $2), ($3, $4)", [
            "application_state", mirrored.text, "application_state_revision", String(mirrored.revision),
          ]);
        }
        await bridge.invoke("plugin:sql|close", { db });
        for (const name of Object.keys(localStorage)) if (name.startsWith(key)) localStorage.removeItem(name);
        if (localText) {
          localStorage.setItem(key, localText.text);
          localStorage.setItem(`${key}-revision`, String(localText.revision));
        }
      },
      stateKey,
      local ?? null,
      mirror ?? null,
    );
    await app.execute(() => {
      window.reloadPending = true;
      location.reload();
    });
    await app.waitFor(() => window.reloadPending === undefined && document.readyState === "complete");
    await waitForStart();
  }

  const toastText = () => app.waitFor(() => document.querySelector(".toast")?.textContent);
  const keptInDatabase = () =>
    queryDatabase(databaseFile(), "SELECT value FROM app_settings WHERE key LIKE 'application_state_unreadable_%'").map(([value]) => value);
  const keptLocally = () =>
    app.execute((prefix) => Object.keys(localStorage).filter((name) => name.startsWith(prefix)).map((name) => localStorage.getItem(name)), `${stateKey}-unreadable-`);
  const shownText = () => app.execute(() => document.querySelector("main").textContent);

  // The first save after the start has written the mirror over with a readable document.
  // The start writes back what it read a moment after the first screen; `written` tells that copy.
  async function mirroredDocument(written = () => true) {
    let last;
    for (let i = 0; i < 100; i++) {
      const [row] = queryDatabase(databaseFile(), "SELECT value FROM app_settings WHERE key = 'application_state'");
      try {
        last = JSON.parse(row[0]);
        if (written(last)) return last;
      } catch {
        // not readable yet
      }
      await sleep(100);
    }
    if (last !== undefined) return last;
    throw new Error("the database copy stayed unreadable");
  }

  test("an empty local storage and a database copy that is not JSON: the copy is kept in the database", async () => {
    const damaged = '{"references":[{"id":"a","title":"壊れた';
    await restartWith({ mirror: { text: damaged, revision: 3 } });
    assert.equal(await toastText(), keptAsideMessage);
    assert.deepEqual((await mirroredDocument()).references, []);
    assert.deepEqual(keptInDatabase(), [damaged]);
  });

  test("one stored entry that is null: the other entries load and the whole text is kept", async () => {
    const damaged = JSON.stringify({ references: [entry("a", "読める文献"), null, entry("b", "もう一つの文献")] });
    await restartWith({ local: { text: damaged, revision: 5 }, mirror: { text: damaged, revision: 5 } });
    assert.equal(await toastText(), leftOutMessage(1));
    const shown = await shownText();
    assert.ok(shown.includes("読める文献") && shown.includes("もう一つの文献"), shown);
    assert.deepEqual(await keptLocally(), [damaged]);
    const written = await mirroredDocument((document) => document.references.every((reference) => reference !== null));
    assert.deepEqual(written.references.map((reference) => reference.id), ["a", "b"]);
  });

  test("both copies damaged: each is kept and the user is told", async () => {
    const localDamage = '{"references":[{"id":"local"';
    const mirrorDamage = "not a document";
    await restartWith({ local: { text: localDamage, revision: 2 }, mirror: { text: mirrorDamage, revision: 2 } });
    assert.equal(await toastText(), keptAsideMessage);
    assert.deepEqual(await keptLocally(), [localDamage]);
    assert.deepEqual(keptInDatabase(), [mirrorDamage]);
  });

  test("an entry whose title is a number, selected for the reference list, loads with the number as its title", async () => {
    const stored = documentOf([entry("n", 1920, { citeSelected: true }), entry("t", "文字の題名", { citeSelected: true })]);
    await restartWith({ local: { text: stored, revision: 7 }, mirror: { text: stored, revision: 7 } });
    const shown = await shownText();
    assert.ok(shown.includes("1920") && shown.includes("文字の題名"), shown);
    assert.equal(await app.execute(() => document.querySelector(".renderError")), null);
    const written = await mirroredDocument((document) => typeof document.references[0]?.title === "string");
    assert.equal(written.references[0].title, "1920");
  });
});

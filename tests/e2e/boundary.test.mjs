// The command bridge answers the interface's own top document only: not a page in the PDF
// viewer, not a frame of another origin; and neither window leaves the private origin.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { queryDatabase } from "./sqlite.mjs";
import { ELEMENT, freshFolders, launchApp } from "./webdriver.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A stand-in for any web site; it records every request it gets.
async function startForeignSite() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
    response.end("<!doctype html><title>foreign</title><p>foreign page</p>");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { origin: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((done) => server.close(done)) };
}

// Calls every command by every way a page might find to the host, and lists the calls that got
// any answer, a refusal included, within two seconds.
async function probeCommands(calls) {
  const routes = {
    bridge: (call) => window.__SORVANE_BRIDGE__.invoke(call.command, call.args),
    topBridge: (call) => window.top.__SORVANE_BRIDGE__.invoke(call.command, call.args),
    channel: (call) =>
      window.webkit.messageHandlers.sorvane.postMessage({ page: "sorvane://localhost/index.html", call: JSON.stringify(call) }),
    relayEvents: (call) =>
      new Promise((resolve) => {
        document.addEventListener("sorvane-answer", (event) => resolve(event.detail), { once: true });
        document.dispatchEvent(new CustomEvent("sorvane-call", { detail: `1 ${JSON.stringify(call)}` }));
      }),
  };
  const attempts = [];
  for (const [route, send] of Object.entries(routes)) {
    for (const call of calls) {
      let settled;
      try {
        settled = Promise.resolve(send(call)).then(() => `${route} ${call.command}`, () => `${route} ${call.command}`);
      } catch {
        settled = Promise.resolve(null); // this way does not exist here
      }
      attempts.push(settled);
    }
  }
  const silence = new Promise((done) => setTimeout(done, 2000, null));
  return (await Promise.all(attempts.map((attempt) => Promise.race([attempt, silence])))).filter(Boolean);
}

// Opens a blob of the given bytes in the PDF viewer, as the interface opens a stored PDF, runs
// `body` in that window and closes it again.
async function inViewer(app, mainWindow, { base64, type }, body) {
  await app.execute(
    (base64, type) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      window.open(URL.createObjectURL(new Blob([bytes], { type })), "_blank", "noopener,noreferrer");
    },
    base64,
    type,
  );
  let viewer;
  for (let attempt = 0; !viewer && attempt < 50; attempt++) {
    viewer = (await app.call("GET", "/window/handles")).find((handle) => handle !== mainWindow);
    if (!viewer) await sleep(100);
  }
  assert.ok(viewer, "the viewer window opened");
  await app.call("POST", "/window", { handle: viewer });
  try {
    await body();
  } finally {
    await app.call("DELETE", "/window");
    await app.call("POST", "/window", { handle: mainWindow });
  }
}

describe("the command bridge and navigation boundary", () => {
  const folders = freshFolders();
  const openLog = join(folders.root, "opened.txt");
  const chosenFolder = join(folders.root, "chosen");
  const database = join(folders.config, "sorvane.db");
  let site;
  let app;
  let mainWindow;

  // Answer at once when they are answered at all, so the probe can run them from the main page.
  const answeredCalls = (foreign) => [
    { command: "plugin:sql|load", args: { db: "sqlite:sorvane.db" } },
    { command: "plugin:sql|select", args: { db: "sqlite:sorvane.db", query: "SELECT key, value FROM app_settings", values: [] } },
    {
      command: "plugin:sql|execute",
      args: { db: "sqlite:sorvane.db", query: "INSERT OR REPLACE INTO app_settings (key, value) VALUES ('probe', 'written')", values: [] },
    },
    { command: "plugin:fs|read_dir", args: { path: folders.config } },
    { command: "plugin:shell|open", args: { path: `https://probe.example/${foreign}` } },
    { command: "plugin:folders|choose", args: {} },
    { command: "api_get", args: { path: "/api/no-such-route" } },
  ];
  // A message dialog waits for the user: called from a foreign page it would hang the test.
  const allCalls = (foreign) => [...answeredCalls(foreign), { command: "plugin:dialog|message", args: { message: "probe" } }];
  const openedAddresses = () => (existsSync(openLog) ? readFileSync(openLog, "utf8").trim().split("\n") : []);

  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    mkdirSync(chosenFolder, { recursive: true });
    site = await startForeignSite();
    app = await launchApp({ folders, extraArgs: ["--open-log", openLog, "--choose-folder", chosenFolder] });
    mainWindow = await app.call("GET", "/window");
  });
  after(async () => {
    await app?.quit();
    await site?.close();
    folders.remove();
  });

  test("the interface's own top document is answered through the bridge and its relay", async () => {
    const answered = await app.executeAsync(probeCommands, answeredCalls("main"));
    const expected = ["bridge", "topBridge", "relayEvents"].flatMap((route) => answeredCalls("main").map((call) => `${route} ${call.command}`));
    assert.deepEqual(answered, expected);
    assert.deepEqual(openedAddresses(), Array(3).fill("https://probe.example/main"));
    assert.deepEqual(queryDatabase(database, "SELECT value FROM app_settings WHERE key = 'probe'"), [["written"]]);
    await app.executeAsync(async () => {
      const db = await window.__SORVANE_BRIDGE__.invoke("plugin:sql|load", { db: "sqlite:sorvane.db" });
      await window.__SORVANE_BRIDGE__.invoke("plugin:sql|execute", { db, query: "DELETE FROM app_settings WHERE key = 'probe'", values: [] });
    });
  });

  test("a call of megabytes reaches the relay in parts, a task each, whole at the host with its surrogate pairs, and the calls after it keep their order", async () => {
    const seen = await app.executeAsync(async () => {
      const bridge = window.__SORVANE_BRIDGE__;
      const heard = [];
      let inTaskOfLast = false;
      const listen = (event) => {
        const text = event.detail.slice(event.detail.indexOf(" ") + 1);
        const part = "[+]".includes(text[0]);
        heard.push({ what: part ? text[0] : JSON.parse(text).command, length: text.length, sameTask: inTaskOfLast });
        inTaskOfLast = true;
        queueMicrotask(() => (inTaskOfLast = false));
      };
      document.addEventListener("sorvane-call", listen);
      const db = await bridge.invoke("plugin:sql|load", { db: "sqlite:sorvane.db" });
      // A part's end falls between the two halves of a pair once in every three.
      const large = "大𠮷".repeat(350000);
      const calls = [
        bridge.invoke("plugin:sql|execute", { db, query: "INSERT INTO app_settings (key, value) VALUES ('probe-large', $1)", values: [large] }),
        bridge.invoke("plugin:sql|select", { db, query: "SELECT value = $1 AS same, length(value) AS length FROM app_settings WHERE key = 'probe-large'", values: [large] }),
        bridge.invoke("plugin:sql|select", { db, query: "SELECT 1 AS after", values: [] }),
      ];
      const heardAtOnce = heard.map((call) => call.what);
      const [, rows, after] = await Promise.all(calls);
      document.removeEventListener("sorvane-call", listen);
      await bridge.invoke("plugin:sql|execute", { db, query: "DELETE FROM app_settings WHERE key = 'probe-large'", values: [] });
      // The interface's own calls (a save) may follow these.
      const ours = heard.slice(0, heard.findIndex((call) => call.what === "plugin:sql|select") + 1);
      return { heardAtOnce, heard: ours, rows, after };
    });
    assert.deepEqual(seen.heardAtOnce, ["plugin:sql|load"]);
    const order = seen.heard.map((call) => call.what).join(" ");
    assert.match(order, /^plugin:sql\|load \[( \+)+ \] \[( \+)+ \] plugin:sql\|select$/);
    assert.ok(seen.heard.every((call) => call.length < 1 << 19), "every part is under half a million characters");
    assert.ok(seen.heard.every((call) => !call.sameTask), "no part reaches the relay in the task of the one before it");
    assert.deepEqual(seen.rows, [{ same: 1, length: 700000 }]);
    assert.deepEqual(seen.after, [{ after: 1 }]);
  });

  test("an answer of megabytes reaches the page whole: long strings after the outline as stored, one with a NUL inside it", async () => {
    const seen = await app.executeAsync(async () => {
      const bridge = window.__SORVANE_BRIDGE__;
      const answers = [];
      const listen = (event) => answers.push(event.detail.slice(event.detail.indexOf(" ") + 1, event.detail.indexOf(" ") + 3));
      const db = await bridge.invoke("plugin:sql|load", { db: "sqlite:sorvane.db" });
      // Quotes, backslashes and line breaks that the JSON text would escape, and pairs beyond the basic plane.
      const large = '大𠮷"\\\n'.repeat(100000);
      const withNul = `\u0000${"x".repeat(300000)}`;
      await bridge.invoke("plugin:sql|execute", { db, query: "INSERT INTO app_settings (key, value) VALUES ('probe-answer', $1)", values: [large] });
      document.addEventListener("sorvane-answer", listen);
      const rows = await bridge.invoke("plugin:sql|select", {
        db,
        query: "SELECT $1 AS short, value AS large, $2 AS nul, value AS again FROM app_settings WHERE key = 'probe-answer'",
        values: ["~x 1\n", withNul],
      });
      document.removeEventListener("sorvane-answer", listen);
      await bridge.invoke("plugin:sql|execute", { db, query: "DELETE FROM app_settings WHERE key = 'probe-answer'", values: [] });
      const [row] = rows;
      return { count: rows.length, short: row.short, large: row.large === large, again: row.again === large, nul: row.nul === withNul, outOfLine: answers.includes("v~") };
    });
    assert.deepEqual(seen, { count: 1, short: "~x 1\n", large: true, again: true, nul: true, outOfLine: true });
  });

  test("a folder copy takes only a write the host opened and an object address of the page itself", async () => {
    const outcomes = await app.executeAsync(async () => {
      const bridge = window.__SORVANE_BRIDGE__;
      const { id } = await bridge.invoke("plugin:folders|choose", {});
      const own = URL.createObjectURL(new Blob(["forged"]));
      const writeId = await bridge.invoke("plugin:folders|write", { step: "open", id, name: "copy.zip" });
      const attempts = [
        { writeId: "ffffffffffffffffffffffffffffffff", url: own, size: 6 },
        { writeId, url: "file:///etc/hostname", size: 1 },
        { writeId, url: "sorvane://localhost/index.html", size: 1 },
        { writeId, url: own.replace("sorvane://localhost", "sorvane://localhost.example"), size: 6 },
      ];
      const seen = [];
      for (const args of attempts) {
        seen.push(await bridge.invoke("plugin:folders|write", { step: "copy", ...args }).then(() => "copied", String));
      }
      await bridge.invoke("plugin:folders|write", { step: "abort", writeId });
      return seen;
    });
    assert.deepEqual(outcomes, [
      "この書き込みは既に終わっています",
      ...Array(3).fill("このアドレスからはフォルダーにコピーできません"),
    ]);
    assert.deepEqual(readdirSync(chosenFolder), []);
  });

  test("a frame of another origin is not loaded, and an opaque-origin frame gets no answer", async () => {
    await app.executeAsync(async (foreign) => {
      const framed = document.createElement("iframe");
      framed.src = `${foreign}/framed`;
      document.body.appendChild(framed);
      const sandboxed = document.createElement("iframe");
      sandboxed.id = "e2e-sandboxed";
      sandboxed.sandbox = "allow-scripts";
      sandboxed.srcdoc = "<p>inside</p>";
      document.body.appendChild(sandboxed);
      await new Promise((done) => setTimeout(done, 1000));
    }, site.origin);
    assert.deepEqual(site.requests, []);

    const frame = await app.find("#e2e-sandboxed");
    await app.call("POST", "/frame", { id: { [ELEMENT]: frame } });
    try {
      assert.equal(await app.execute(() => origin), "null");
      assert.deepEqual(await app.executeAsync(probeCommands, allCalls("frame")), []);
    } finally {
      await app.call("POST", "/frame/parent", {});
    }
    await app.execute(() => document.querySelectorAll("iframe").forEach((frame) => frame.remove()));
    assert.deepEqual(openedAddresses(), Array(3).fill("https://probe.example/main"));
    assert.deepEqual(queryDatabase(database, "SELECT value FROM app_settings WHERE key = 'probe'"), []);
  });

  test("the main view does not leave the interface: a followed web link opens outside, anything else is refused", async () => {
    await app.execute((foreign) => {
      const link = document.createElement("a");
      link.id = "e2e-same-window";
      link.href = `${foreign}/followed`;
      link.textContent = "foreign link";
      link.style.cssText = "position: fixed; left: 0; top: 0; z-index: 100000; padding: 20px; background: white";
      document.body.append(link);
    }, site.origin);
    await app.click("#e2e-same-window");
    await app.execute((foreign) => {
      location.href = `${foreign}/scripted`;
    }, site.origin);
    await sleep(1000);
    await app.execute(() => {
      location.href = "file:///etc/hostname";
    });
    await sleep(1000);
    assert.equal(await app.execute(() => location.href), "sorvane://localhost/index.html");
    assert.deepEqual(site.requests, []);
    assert.deepEqual(openedAddresses().slice(3), [`${site.origin}/followed`]);
    await app.execute(() => document.getElementById("e2e-same-window").remove());
  });

  test("a page in the PDF viewer gets no answer and cannot take the viewer to a foreign page", async () => {
    const page = `<!doctype html><a id="out" href="${site.origin}/from-viewer">foreign</a>`;
    await inViewer(app, mainWindow, { base64: Buffer.from(page).toString("base64"), type: "text/html" }, async () => {
      await app.waitFor(() => document.getElementById("out") !== null);
      assert.deepEqual(await app.executeAsync(probeCommands, allCalls("viewer")), []);
      await app.click("#out");
      await app.execute((foreign) => {
        location.href = `${foreign}/scripted-from-viewer`;
      }, site.origin);
      await sleep(1000);
      assert.match(await app.execute(() => location.href), /^blob:sorvane:\/\/localhost\//);
    });
    assert.deepEqual(site.requests, []);
    assert.deepEqual(openedAddresses().slice(3), [`${site.origin}/followed`, `${site.origin}/from-viewer`]);
    assert.deepEqual(queryDatabase(database, "SELECT value FROM app_settings WHERE key = 'probe'"), []);
  });

  test("the viewer still shows a stored PDF", async () => {
    const pdf = readFileSync(join(import.meta.dirname, "../fixtures/pdf/article-issue-year.pdf")).toString("base64");
    await inViewer(app, mainWindow, { base64: pdf, type: "application/pdf" }, async () => {
      await app.waitFor(() => document.querySelector("iframe") !== null);
      await app.call("POST", "/frame", { id: { [ELEMENT]: await app.find("iframe") } });
      const text = await app.waitFor(() => document.querySelector(".textLayer")?.textContent, { timeout: 20000 });
      assert.match(text, /介護者の孤立に関する質的研究/);
    });
  });
});

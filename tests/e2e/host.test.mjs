// The real application: window, private origin, persistence across restarts, bridge and link handler.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { buildDir, freshFolders, launchApp } from "./webdriver.mjs";

describe("the application window", () => {
  const folders = freshFolders();
  const openLog = join(folders.root, "opened.txt");
  // Two loopback servers stand in for web sites; the page reader may reach only the first.
  const sites = [];
  let app;
  before(async () => {
    mkdirSync(folders.downloads, { recursive: true });
    for (const title of ["allowed site", "unlisted site"]) {
      const site = { requests: 0 };
      site.server = createServer((request, response) => {
        site.requests++;
        if (request.url === "/innocent") {
          response.writeHead(302, { location: "/nested" });
          response.end();
          return;
        }
        response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
        // Nested this deep, the page took the whole program down as its parse tree was freed.
        response.end(request.url === "/nested" ? "<span>".repeat(300000) : `<title>${title}</title>`);
      });
      await new Promise((done) => site.server.listen(0, "127.0.0.1", done));
      site.port = site.server.address().port;
      sites.push(site);
    }
    const [allowed, unlisted] = sites;
    app = await launchApp({
      folders,
      extraArgs: [
        "--open-log", openLog,
        "--connect-to", `journal.example:80:127.0.0.1:${allowed.port}`,
        "--connect-to", `other.example:80:127.0.0.1:${unlisted.port}`,
        "--reader-loopback-port", String(allowed.port),
      ],
    });
  });
  after(async () => {
    await app?.quit();
    for (const site of sites) await new Promise((done) => site.server.close(done));
    folders.remove();
  });

  test("is titled with the product name, 1280 by 820, never smaller than 1040 by 680", async () => {
    assert.equal(await app.title(), "文献庫 Sorvane");
    const rect = await app.windowRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 820);
    const shrunk = await app.setWindowRect({ width: 600, height: 400 });
    assert.ok(shrunk.width >= 1040 && shrunk.height >= 680, JSON.stringify(shrunk));
    await app.setWindowRect({ width: 1280, height: 820 });
  });

  test("loads the interface from its own secure origin with the bridge in place", async () => {
    const page = await app.execute(() => ({
      origin: location.origin,
      href: location.href,
      secure: isSecureContext,
      bridge: typeof window.__SORVANE_BRIDGE__?.invoke,
      root: document.getElementById("root") !== null,
      subtle: typeof crypto.subtle?.digest,
      uuid: typeof crypto.randomUUID,
      colorScheme: getComputedStyle(document.documentElement).colorScheme,
    }));
    assert.equal(page.href, "sorvane://localhost/index.html");
    assert.equal(page.secure, true);
    assert.equal(page.bridge, "function");
    assert.equal(page.root, true);
    assert.equal(page.subtle, "function");
    assert.equal(page.uuid, "function");
    assert.equal(page.colorScheme, "light", "form controls keep the page's light palette under a dark theme");
  });

  test("keeps the web view's cache in a folder of its own that only the user may open", () => {
    for (const folder of [folders.cache, dirname(folders.cache)]) {
      assert.equal(statSync(folder).mode & 0o777, 0o700, folder);
    }
    assert.equal(existsSync(join(folders.profile, "cache")), false);
  });

  test("serves unknown paths the main page and files with their types", async () => {
    const served = await app.executeAsync(async () => {
      const answers = {};
      for (const path of ["/no/such/page", "/favicon.svg", "/index.html"]) {
        const response = await fetch(path);
        answers[path] = {
          type: response.headers.get("content-type"),
          policy: response.headers.get("content-security-policy"),
          start: (await response.text()).slice(0, 15),
        };
      }
      return answers;
    });
    assert.equal(served["/no/such/page"].type, "text/html");
    assert.equal(served["/no/such/page"].start, "<!doctype html>");
    assert.equal(served["/favicon.svg"].type, "image/svg+xml");
    for (const { policy } of Object.values(served)) {
      assert.match(policy, /(^|; )default-src 'self'(;|$)/);
      assert.match(policy, /(^|; )frame-src 'self'(;|$)/);
      assert.match(policy, /(^|; )script-src 'self' 'wasm-unsafe-eval'(;|$)/);
    }
  });

  test("answers api_get as a task and rejects names it does not know", async () => {
    const calls = await app.executeAsync(async () => {
      const bridge = window.__SORVANE_BRIDGE__;
      const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error: String(error) }));
      return {
        ping: await outcome(bridge.invoke("api_get", { path: "/api/no-such-route" })),
        upper: await outcome(bridge.invoke("API_GET", { path: "/api/ndl" })),
        spaced: await outcome(bridge.invoke("api_get ", { path: "/api/ndl" })),
        short: await outcome(bridge.invoke("api", {})),
        noPath: await outcome(bridge.invoke("api_get", {})),
        unlisted: await outcome(bridge.invoke("plugin:fs|write_file", { path: "/tmp/x" })),
        unknownFacility: await outcome(bridge.invoke("plugin:process|exit", {})),
      };
    });
    assert.deepEqual(calls.ping, {
      value: { status: 404, contentType: "text/plain; charset=utf-8", body: "unknown API route" },
    });
    assert.deepEqual(calls.upper, { error: "Command API_GET not found" });
    assert.deepEqual(calls.spaced, { error: "Command api_get  not found" });
    assert.deepEqual(calls.short, { error: "Command api not found" });
    assert.match(calls.noPath.error, /path/);
    assert.match(calls.unlisted.error, /not allowed/);
    assert.match(calls.unknownFacility.error, /not allowed/);
  });

  test("reaches a loopback server through the page reader only on a port the test host allows", async () => {
    const read = (url) =>
      app.executeAsync((url) => window.__SORVANE_BRIDGE__.invoke("api_get", { path: `/api/page-meta?url=${encodeURIComponent(url)}` }), url);
    const allowed = await read("http://journal.example/article");
    assert.equal(allowed.status, 200, allowed.body);
    assert.equal(JSON.parse(allowed.body).title, "allowed site");
    const unlisted = await read("http://other.example/article");
    assert.deepEqual([unlisted.status, unlisted.body], [400, "local addresses are not allowed"]);
    assert.deepEqual(sites.map((site) => site.requests), [1, 0]);
  });

  test("answers a page nested too deeply for reading with an error, and goes on reading", async () => {
    const read = (url) =>
      app.executeAsync((url) => window.__SORVANE_BRIDGE__.invoke("api_get", { path: `/api/page-meta?url=${encodeURIComponent(url)}` }), url);
    for (const path of ["/nested", "/innocent"]) {
      const refused = await read(`http://journal.example${path}`);
      assert.deepEqual([refused.status, refused.body], [502, "page not read: elements nested more than 4096 deep"], path);
    }
    const after = await read("http://journal.example/article");
    assert.equal(JSON.parse(after.body).title, "allowed site");
  });

  test("sends qualifying new-window links to the desktop and leaves the rest alone", async () => {
    const results = await app.executeAsync(async () => {
      const cases = [
        { href: "https://cir.nii.ac.jp/all?q=x", target: "_blank", picture: true },
        { href: "http://scholar.example/?q=y", target: "_blank" },
        { href: "mailto:", target: "_blank" },
        { href: "https://no-target.example/", target: "" },
        { href: "ftp://files.example/", target: "_blank" },
        { href: "file:///etc/passwd", target: "_blank" },
      ];
      // Listens on the document, so it hears each click after the handler on the body has decided.
      let prevented;
      const afterHandler = (event) => {
        prevented = event.defaultPrevented;
        event.preventDefault(); // keep the test page from navigating whatever the handler decided
      };
      document.addEventListener("click", afterHandler);
      const outcomes = cases.map((c) => {
        const link = document.createElement("a");
        link.href = c.href;
        if (c.target) link.target = c.target;
        const inner = document.createElement(c.picture ? "img" : "span");
        link.appendChild(inner);
        document.body.appendChild(link);
        prevented = undefined;
        inner.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
        link.remove();
        return { href: c.href, stopped: prevented };
      });
      document.removeEventListener("click", afterHandler);
      return outcomes;
    });
    // A bare "mailto:" is stopped by the page's handler, and then refused by the host.
    assert.deepEqual(
      results.filter((r) => r.stopped).map((r) => r.href),
      ["https://cir.nii.ac.jp/all?q=x", "http://scholar.example/?q=y", "mailto:"],
    );
    assert.deepEqual(results.map((r) => typeof r.stopped), Array(6).fill("boolean"));
    await new Promise((r) => setTimeout(r, 500));
    const opened = existsSync(openLog) ? readFileSync(openLog, "utf8").trim().split("\n") : [];
    assert.deepEqual(opened, ["https://cir.nii.ac.jp/all?q=x", "http://scholar.example/?q=y"]);
  });
});

describe("the profile", () => {
  test("keeps local storage and a 1 MB IndexedDB blob across a restart", async () => {
    const folders = freshFolders();
    mkdirSync(folders.downloads, { recursive: true });
    try {
      let app = await launchApp({ folders });
      await app.executeAsync(async () => {
        localStorage.setItem("e2e-probe", "値は残る");
        const bytes = new Uint8Array(1 << 20).map((_, i) => i % 251);
        const db = await new Promise((done, fail) => {
          const open = indexedDB.open("e2e-probe", 1);
          open.onupgradeneeded = () => open.result.createObjectStore("blobs");
          open.onsuccess = () => done(open.result);
          open.onerror = () => fail(open.error);
        });
        await new Promise((done, fail) => {
          const tx = db.transaction("blobs", "readwrite");
          tx.objectStore("blobs").put(new Blob([bytes]), "one");
          tx.oncomplete = done;
          tx.onerror = () => fail(tx.error);
        });
        db.close();
      });
      await app.quit();
      // Local storage reaches the disk a moment after it is set.
      await new Promise((r) => setTimeout(r, 1500));
      app = await launchApp({ folders });
      const kept = await app.executeAsync(async () => {
        const db = await new Promise((done, fail) => {
          const open = indexedDB.open("e2e-probe", 1);
          open.onsuccess = () => done(open.result);
          open.onerror = () => fail(open.error);
        });
        const blob = await new Promise((done, fail) => {
          const request = db.transaction("blobs").objectStore("blobs").get("one");
          request.onsuccess = () => done(request.result);
          request.onerror = () => fail(request.error);
        });
        const bytes = new Uint8Array(await blob.arrayBuffer());
        return { value: localStorage.getItem("e2e-probe"), size: bytes.length, sample: bytes[1000] };
      });
      await app.quit();
      assert.deepEqual(kept, { value: "値は残る", size: 1 << 20, sample: 1000 % 251 });
    } finally {
      folders.remove();
    }
  });
});

describe("start-up failure", () => {
  test("without a display the program says so on standard error and exits with 101", () => {
    const folders = freshFolders();
    const env = { ...process.env, XDG_CONFIG_HOME: folders.config, XDG_DATA_HOME: folders.profile };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(join(buildDir(), "src/shell/sorvane"), [], { env, encoding: "utf8", timeout: 20000 });
    folders.remove();
    assert.equal(run.status, 101);
    assert.match(run.stderr, /^Sorvaneの起動に失敗しました: /m);
  });
});

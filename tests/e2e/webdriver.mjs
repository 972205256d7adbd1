// A small W3C WebDriver client for driving the real application through WebKitWebDriver.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

// The W3C WebDriver key under which an element reference travels.
export const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export function buildDir() {
  return resolve(process.env.SORVANE_BUILD_DIR || "build");
}

export function testHostBinary() {
  return join(buildDir(), "src/shell/sorvane-test-host");
}

async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const data = text ? JSON.parse(text) : {};
  if (!response.ok) {
    const error = new Error(`${method} ${path}: ${data.value?.error} ${data.value?.message}`);
    error.webdriver = data.value;
    throw error;
  }
  return data.value;
}

// A fresh profile and configuration folder, as a new user would have.
export function freshFolders() {
  const root = mkdtempSync(join(tmpdir(), "sorvane-e2e-"));
  return {
    root,
    profile: join(root, "profile"),
    config: join(root, "config"),
    cache: join(root, "cache", "sorvane"),
    downloads: join(root, "downloads"),
    // The web view's processes may still be writing their last files as the session ends.
    remove: () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }),
  };
}

async function startDriver() {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  driver.stderr.on("data", (chunk) => (log += chunk));
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; attempt++) {
    try {
      await request(base, "GET", "/status");
      return { driver, base };
    } catch {
      if (attempt > 100) {
        driver.kill("SIGKILL");
        throw new Error(`WebKitWebDriver did not start: ${log}`);
      }
      await sleep(100);
    }
  }
}

const interfaceLoaded = () => document.readyState === "complete" && location.protocol === "sorvane:";

// Starts the test host under WebDriver and waits until the page is ready (by default: the interface
// has loaded). On a loaded machine the driver now and then gives up on the browser's first
// connection ("session not created"); such a start is tried again with a new driver.
export async function launchApp({ folders, extraArgs = [], ready = interfaceLoaded }) {
  const args = ["--automation", "--profile", folders.profile, "--config", folders.config, "--cache", folders.cache,
    "--downloads", folders.downloads, ...extraArgs];
  for (let attempt = 1; ; attempt++) {
    const { driver, base } = await startDriver();
    try {
      const session = await request(base, "POST", "/session", {
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: testHostBinary(), args } } },
      });
      const app = new App(base, session.sessionId, driver);
      await app.waitFor(ready);
      return app;
    } catch (error) {
      await stopDriver(driver);
      if (attempt >= 3 || error.webdriver?.error !== "session not created") throw error;
      await sleep(1000);
    }
  }
}

async function stopDriver(driver) {
  if (driver.exitCode !== null || driver.signalCode !== null) return;
  const exited = new Promise((done) => driver.once("exit", done));
  driver.kill("SIGTERM");
  const timer = setTimeout(() => driver.kill("SIGKILL"), 3000);
  await exited;
  clearTimeout(timer);
}

export class App {
  constructor(base, sessionId, driver) {
    this.base = base;
    this.path = `/session/${sessionId}`;
    this.driver = driver;
  }

  call(method, path, body) {
    return request(this.base, method, this.path + path, body);
  }

  // Runs a function in the page; its arguments and result travel as JSON.
  execute(fn, ...args) {
    return this.call("POST", "/execute/sync", { script: `return (${fn}).apply(null, arguments)`, args });
  }

  // Runs an async function in the page and waits for its promise.
  executeAsync(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message || error) }));`;
    return this.call("POST", "/execute/async", { script, args }).then((result) => {
      if (!result.ok) throw new Error(result.error);
      return result.value;
    });
  }

  async waitFor(fn, { timeout = 15000, args = [] } = {}) {
    const deadline = Date.now() + timeout;
    let last;
    for (;;) {
      try {
        last = await this.execute(fn, ...args);
        if (last) return last;
      } catch (error) {
        last = error;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${fn}: ${last}`);
      await sleep(100);
    }
  }

  async find(selector) {
    const found = await this.call("POST", "/element", { using: "css selector", value: selector });
    return found[ELEMENT];
  }

  async click(selector) {
    const id = await this.find(selector);
    await this.call("POST", `/element/${id}/click`, {});
  }

  async type(selector, text) {
    const id = await this.find(selector);
    await this.call("POST", `/element/${id}/value`, { text });
  }

  windowRect() {
    return this.call("GET", "/window/rect");
  }

  setWindowRect(rect) {
    return this.call("POST", "/window/rect", rect);
  }

  title() {
    return this.call("GET", "/title");
  }

  async screenshot() {
    return Buffer.from(await this.call("GET", "/screenshot"), "base64");
  }

  // Ends the session (which closes the window and so the program) and the driver with it.
  async quit() {
    try {
      await this.call("DELETE", "");
    } catch {
      // the session may already be gone with the window
    }
    await stopDriver(this.driver);
  }
}

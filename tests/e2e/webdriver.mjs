// A small W3C WebDriver client for driving the real application through WebKitWebDriver.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecc";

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
    downloads: join(root, "downloads"),
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

// Starts the test host under WebDriver and waits until the interface has loaded.
export async function launchApp({ folders, extraArgs = [] }) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: ["ignore", "ignore", "pipe"] });
  let driverLog = "";
  driver.stderr.on("data", (chunk) => (driverLog += chunk));
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; attempt++) {
    try {
      await request(base, "GET", "/status");
      break;
    } catch (error) {
      if (attempt > 100) throw new Error(`WebKitWebDriver did not start: ${driverLog}`);
      await sleep(100);
    }
  }
  const args = ["--automation", "--profile", folders.profile, "--config", folders.config, "--downloads", folders.downloads, ...extraArgs];
  const session = await request(base, "POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: testHostBinary(), args } } },
  });
  const app = new App(base, session.sessionId, driver);
  await app.waitFor(() => document.readyState === "complete" && location.protocol === "sorvane:");
  return app;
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

  async quit() {
    try {
      await this.call("DELETE", "");
    } catch {
      // the session may already be gone with the window
    }
    this.driver.kill("SIGTERM");
    await new Promise((done) => {
      if (this.driver.exitCode !== null) return done();
      this.driver.once("exit", done);
      setTimeout(done, 3000);
    });
  }
}

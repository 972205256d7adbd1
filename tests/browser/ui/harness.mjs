import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve } from "node:path";
import { launchChromium } from "../chromium.mjs";
export { entry } from "../../fixtures/storedEntry.mjs";

export const repoRoot = resolve(new URL("../../..", import.meta.url).pathname);
const distDir = join(repoRoot, "dist");

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".bcmap": "application/octet-stream",
};

/**
 * Serves the built interface and answers "/api/" with whatever the running test installed, so the
 * catalogue look-ups never leave the machine.
 */
export async function startServer() {
  let apiHandler = () => ({ status: 404, contentType: "text/plain; charset=utf-8", body: "no route" });
  const apiRequests = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    if (url.pathname.startsWith("/api/")) {
      apiRequests.push(url.pathname + url.search);
      Promise.resolve(apiHandler(url)).then(({ status, contentType, body }) => {
        response.writeHead(status, { "content-type": contentType });
        response.end(body);
      });
      return;
    }
    const path = normalize(join(distDir, decodeURIComponent(url.pathname)));
    const file = path.startsWith(distDir) && existsSync(path) && statSync(path).isFile() ? path : join(distDir, "index.html");
    response.writeHead(200, { "content-type": contentTypes[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}/`,
    apiRequests,
    answerApi(handler) {
      apiHandler = handler;
      apiRequests.length = 0;
    },
    close: () => new Promise((done) => server.close(done)),
  };
}

export function launchBrowser() {
  return launchChromium();
}

/** A fresh page whose local storage starts with the given state document, or empty. */
export async function openApp(browser, server, { state, viewport = { width: 1280, height: 820 }, holdFaces = false } = {}) {
  const context = await browser.newContext({ viewport });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.baseUrl });
  // Everything outside the loopback server is refused, so nothing of the interface can come from the network.
  await context.route(/^(?!http:\/\/127\.0\.0\.1)/, (route) => route.abort());
  // The faces' stylesheets (one per weight) are then never answered.
  if (holdFaces) await context.route(/\/assets\/\d00-[^/]+\.css$/, () => {});
  if (state) {
    await context.addInitScript((text) => {
      if (!sessionStorage.getItem("seeded")) {
        localStorage.setItem("sorvane-meridane-quorvel-v1", text);
        sessionStorage.setItem("seeded", "1");
      }
    }, JSON.stringify(state));
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(server.baseUrl);
  await page.waitForSelector(".app");
  return { page, context, errors };
}

export function author(name) {
  return { familyName: name.replace(/\s+/g, ""), givenName: "", displayName: name };
}

/** Drops the files (name and bytes) on the element, as the window's drag and drop would. */
export async function dropFiles(page, selector, files) {
  const payload = files.map(({ name, bytes, type }) => ({ name, type, data: [...bytes] }));
  const transfer = await page.evaluateHandle((items) => {
    const dataTransfer = new DataTransfer();
    for (const item of items) dataTransfer.items.add(new File([new Uint8Array(item.data)], item.name, { type: item.type }));
    return dataTransfer;
  }, payload);
  for (const type of ["dragenter", "dragover", "drop"]) {
    await page.dispatchEvent(selector, type, { dataTransfer: transfer });
  }
}

/** The state document as last saved to local storage. */
// A change is saved in the task after the frame that draws it (or 200 ms later without a frame),
// so the read waits that long first.
export async function savedState(page) {
  return page.evaluate(async () => {
    for (let frame = 0; frame < 2; frame++) await new Promise((drawn) => requestAnimationFrame(drawn));
    await new Promise((waited) => setTimeout(waited, 250));
    return JSON.parse(localStorage.getItem("sorvane-meridane-quorvel-v1"));
  });
}

export const json = (value, status = 200) => ({ status, contentType: "application/json", body: JSON.stringify(value) });
export const notFound = () => ({ status: 404, contentType: "text/plain; charset=utf-8", body: "not here" });

/** The family and weight of every face that has loaded, each once, sorted. */
export const loadedFaces = (page) =>
  page.evaluate(() => [...new Set([...document.fonts].filter((face) => face.status === "loaded").map((face) => `${face.family.replace(/"/g, "")} ${face.weight}`))].sort());

/** Every web font face has arrived (they come one after another after the first screen). */
export const facesArrived = (page) => waitUntil(async () => (await loadedFaces(page)).length === 6, "the six faces");

export async function waitUntil(check, what, timeoutMs = 15000) {
  const started = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - started > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

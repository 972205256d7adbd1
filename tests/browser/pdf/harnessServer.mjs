// Starts the interface's development server on 127.0.0.1 with a page that loads harness.ts, and a
// headless Chromium that can reach nothing but that server.
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "../chromium.mjs";
import { createServer } from "vite";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../../..");
const HARNESS_PATH = "/__pdf-harness";

/** Paths the server answers with 404 while the set holds a matching prefix (to fake missing files). */
export const missingPaths = new Set();

/** Files made by the tests, served under GENERATED_PATH by name. */
export const generatedFiles = new Map();
const GENERATED_PATH = "/__generated/";

function harnessPage() {
  return {
    name: "pdf-harness-page",
    configureServer(server) {
      const handle = (request, response, next) => {
        const path = (request.url ?? "").split("?")[0];
        if ([...missingPaths].some((prefix) => path.startsWith(prefix))) {
          response.statusCode = 404;
          response.end("missing");
          return;
        }
        if (path.startsWith(GENERATED_PATH) && generatedFiles.has(path.slice(GENERATED_PATH.length))) {
          response.setHeader("Content-Type", "application/pdf");
          response.end(generatedFiles.get(path.slice(GENERATED_PATH.length)));
          return;
        }
        if (path !== HARNESS_PATH) return next();
        response.setHeader("Content-Type", "text/html; charset=utf-8");
        response.end(`<!doctype html><meta charset="utf-8"><title>loading</title>
<script type="module" src="/@fs${join(here, "harness.ts")}"></script>`);
      };
      server.middlewares.stack.unshift({ route: "", handle });
    },
  };
}

export async function startHarness() {
  const server = await createServer({
    configFile: join(repoRoot, "vite.config.ts"),
    server: { host: "127.0.0.1", port: 0, strictPort: false, hmr: false },
    plugins: [harnessPage()],
    logLevel: "warn",
  });
  await server.listen();
  const address = server.httpServer.address();
  const origin = `http://127.0.0.1:${address.port}`;
  // No name resolves and every other address goes to a closed proxy port: only the test
  // server on 127.0.0.1 can be reached.
  const browser = await launchChromium([
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--proxy-server=http://127.0.0.1:9",
  ]);

  /** A fresh browser context (own IndexedDB and cache) on the harness page; records every request. */
  async function openPage() {
    const context = await browser.newContext();
    const requests = [];
    context.on("request", (request) => requests.push(request.url()));
    const page = await context.newPage();
    await page.goto(origin + HARNESS_PATH);
    await page.waitForFunction(() => document.title === "ready", undefined, { timeout: 120_000 });
    return { page, context, requests };
  }

  async function close() {
    await browser.close();
    await server.close();
  }
  return { origin, openPage, close };
}

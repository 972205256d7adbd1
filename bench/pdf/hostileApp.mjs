// Dropping PDFs made to hurt the reader on the real application's window, one after another and
// each several times (BENCH_RUNS, default 3; the runs after the first re-read the entry): how long
// each import takes and how long the page's thread was held at a stretch meanwhile (the longest
// gap between turns of a message loop in the page; WebKit reports no long tasks), next to the same
// figure for the idle page, which shows what the machine's other work adds.
// Run under a display (scripts/bench uses xvfb-run); SORVANE_BUILD_DIR names the build folder.
//   node bench/pdf/hostileApp.mjs [file ...]   (default: the million-item pages and a 20-page paper)
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { hostilePdfs } from "../../tests/browser/pdf/hostilePdfs.mjs";
import { startCatalogue } from "../../tests/e2e/servers/catalogue.mjs";
import { startApp, stopApp } from "../../tests/e2e/servers/pageTools.mjs";
import { freshFolders } from "../../tests/e2e/webdriver.mjs";

const fixtures = resolve(import.meta.dirname, "../../tests/fixtures/pdf");
const runs = Number(process.env.BENCH_RUNS || 3);
const names = process.argv.slice(2).length > 0 ? process.argv.slice(2) : ["million-items.pdf", "million-items-in-rows.pdf", "twenty-pages.pdf"];

// The file is made in the page first: decoding it there is the driver's work, not the import's.
function stageFile(name, data) {
  const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
  window.__staged = new File([bytes], name, { type: "application/pdf" });
}

function startProbe() {
  const probe = { longest: 0, last: performance.now(), running: true, channel: new MessageChannel() };
  probe.channel.port1.onmessage = () => {
    const now = performance.now();
    probe.longest = Math.max(probe.longest, now - probe.last);
    probe.last = now;
    if (probe.running) probe.channel.port2.postMessage(null);
  };
  probe.channel.port2.postMessage(null);
  window.__threadProbe = probe;
}

function stopProbe() {
  window.__threadProbe.running = false;
  return window.__threadProbe.longest;
}

// Drops the staged file as the desktop would.
function dropStaged() {
  window.__e2e.toasts = [];
  const transfer = new DataTransfer();
  transfer.items.add(window.__staged);
  const target = document.querySelector(".app");
  for (const type of ["dragenter", "dragover", "drop"]) {
    target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const folders = freshFolders();
mkdirSync(folders.downloads, { recursive: true });
const catalogue = await startCatalogue();
const app = await startApp(folders, catalogue.hostArgs);
// The first seconds hold the page on their own (the web fonts arrive, the first automatic backup
// is made); the imports are measured after them.
await new Promise((settle) => setTimeout(settle, 6000));
try {
  await app.execute(startProbe);
  await new Promise((settle) => setTimeout(settle, 3000));
  console.log(`idle page in the application: held ${(await app.execute(stopProbe)).toFixed(0)} ms at most in 3 s`);
  for (const name of names) {
    const path = join(folders.root, name);
    writeFileSync(path, hostilePdfs[name]?.() ?? readFileSync(join(fixtures, name)));
    await app.execute(stageFile, name, readFileSync(path).toString("base64"));
    const seconds = [];
    const held = [];
    let toasts;
    for (let run = 0; run < runs; run++) {
      // The last import's toast must be gone, or it would be taken for this one's.
      await app.waitFor(() => document.querySelector(".toast") === null, { timeout: 10000 });
      const start = Date.now();
      await app.execute(startProbe);
      await app.execute(dropStaged);
      // An import ends with the reconciliation's summary, or with the toast of a file it could not read.
      toasts = await app.waitFor(
        () => window.__e2e.toasts.some((text) => text.startsWith("高一致") || text.includes("を読み込めませんでした")) && window.__e2e.toasts,
        { timeout: 900000 },
      );
      seconds.push((Date.now() - start) / 1000);
      held.push(await app.execute(stopProbe));
    }
    const size = (readFileSync(path).length / 1e6).toFixed(1);
    console.log(
      `${name} (${size} MB) in the application: import ${seconds.map((s) => s.toFixed(1)).join(", ")} s; ` +
        `page held ${held.map((ms) => ms.toFixed(0)).join(", ")} ms at most (median ${median(held).toFixed(0)} ms); last toasts: ${toasts.join(" | ")}`,
    );
  }
} finally {
  await stopApp(app);
  await catalogue.close();
  folders.remove();
}

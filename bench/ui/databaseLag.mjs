// How long the database copy lags behind a change in the real application: a memo set in the
// library's first row, until the document row in the database file holds it, read from outside
// as another program would. Run under a display (scripts/bench uses xvfb-run).
// BENCH_LAG_SIZES picks the library sizes; BENCH_RUNS the changes measured at each.
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import JSZip from "jszip";
import { chooseFile, closeWindow } from "../../tests/e2e/servers/pageTools.mjs";
import { freshFolders, launchApp } from "../../tests/e2e/webdriver.mjs";

const sizes = (process.env.BENCH_LAG_SIZES || "5000,20000").split(",").map(Number);
const runs = Number(process.env.BENCH_RUNS || 5);

const entry = (index) => ({
  id: `lag-${index}`,
  title: `近代日本における家族と地域社会の研究 第${index}報`,
  authors: [{ familyName: `山田${index % 97}`, givenName: "", displayName: `山田${index % 97} 太郎` }],
  year: String(1960 + (index % 60)),
  journal: "社会福祉学",
  tags: [`タグ${index % 30}`],
  memo: index % 5 === 0 ? "要確認" : "",
  citeSelected: false,
  candidates: {},
});

async function archiveOf(count) {
  const zip = new JSZip();
  const references = Array.from({ length: count }, (_, index) => entry(index));
  zip.file("sorvane-data.json", JSON.stringify({ version: 1, exportedAt: new Date().toISOString(), references, templates: [], settings: {} }));
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

// One reader for the whole run: it answers each marker with the wall-clock time it first found
// the marker in the document row, polling every few milliseconds.
function startWatcher(file) {
  const script = `
import sqlite3, sys, time
for line in sys.stdin:
    marker = line.strip()
    while True:
        try:
            c = sqlite3.connect(sys.argv[1], timeout=10)
            found = c.execute("SELECT instr(value, ?) > 0 FROM app_settings WHERE key = 'application_state'", (marker,)).fetchone()
            c.close()
        except sqlite3.Error:
            found = None
        if found and found[0]:
            print(time.time() * 1000, flush=True)
            break
        time.sleep(0.002)
`;
  const watcher = spawn("python3", ["-c", script, file], { stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: watcher.stdout })[Symbol.asyncIterator]();
  return {
    async seen(marker) {
      watcher.stdin.write(`${marker}\n`);
      return Number((await lines.next()).value);
    },
    stop: () => watcher.stdin.end(),
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

for (const count of sizes) {
  const folders = freshFolders();
  mkdirSync(folders.downloads, { recursive: true });
  const app = await launchApp({ folders });
  let watcher;
  try {
    await app.call("POST", "/timeouts", { script: 10 * 60 * 1000 });
    const clickText = (selector, text) =>
      app.waitFor(
        (selector, text) => {
          const button = [...document.querySelectorAll(selector)].find((element) => element.textContent === text);
          button?.click();
          return Boolean(button);
        },
        { args: [selector, text] },
      );
    await clickText("nav button", "設定");
    await clickText(".settingsHubTabs button", "アプリ・バックアップ");
    await chooseFile(app, 'input[type="file"][accept*="zip"]', "library.zip", await archiveOf(count), "application/zip");
    await app.waitFor(() => document.querySelector(".toast")?.textContent.includes("件の文献"), { timeout: 10 * 60 * 1000 });
    await clickText("nav button", "文献ライブラリ");
    await app.waitFor(() => document.querySelector(".memoCell textarea") !== null, { timeout: 60000 });
    watcher = startWatcher(join(folders.config, "sorvane.db"));
    const lags = [];
    for (let run = 0; run < runs; run++) {
      const marker = `lag-marker-${count}-${run}-${Date.now()}`;
      const changedAt = await app.execute((memo) => {
        const area = document.querySelector(".memoCell textarea");
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, memo);
        const at = Date.now();
        area.dispatchEvent(new Event("input", { bubbles: true }));
        return at;
      }, marker);
      lags.push((await watcher.seen(marker)) - changedAt);
      // A change typed after a pause, not one caught up in the previous write.
      await new Promise((done) => setTimeout(done, 1500));
    }
    console.log(
      `${count} entries: database copy behind a memo change (median of ${runs})\t${Math.round(median(lags))} ms\tslowest ${Math.round(Math.max(...lags))} ms`,
    );
    await closeWindow(app, folders);
  } finally {
    watcher?.stop();
    await app.quit();
    folders.remove();
  }
}

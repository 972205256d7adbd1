// Library screen in the real application with large libraries: the first render of the screen,
// a memo keystroke to the end of its render and save, and a search keystroke to the rendered list.
// Run under a display (scripts/bench uses xvfb-run); SORVANE_BUILD_DIR names the build folder.
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import JSZip from "jszip";
import { hostProcessId } from "../../tests/e2e/servers/pageTools.mjs";
import { freshFolders, launchApp } from "../../tests/e2e/webdriver.mjs";

const sizes = (process.env.BENCH_LIBRARY_SIZES || "5000,20000").split(",").map(Number);
const runs = Number(process.env.BENCH_RUNS || 7);

function library(count) {
  const journals = ["社会福祉学", "民俗学研究", "日本史研究", "教育社会学研究"];
  return Array.from({ length: count }, (_, index) => ({
    id: `bench-${index}`,
    title: `近代日本における家族と地域社会の研究 第${index}報`,
    authors: [{ familyName: `山田${index % 97}`, givenName: "", displayName: `山田${index % 97} 太郎` }],
    year: String(1960 + (index % 60)),
    journal: journals[index % journals.length],
    volume: String(index % 40),
    issue: String(index % 4),
    pages: "1-20",
    doi: "",
    publisher: "",
    documentType: "雑誌論文",
    language: "日本語",
    memo: index % 5 === 0 ? "要確認" : "",
    url: "",
    accessedAt: "",
    tags: [`タグ${index % 30}`],
    citeSelected: index % 10 === 0,
    status: "unconfirmed",
    candidates: {},
    createdAt: "2024-05-01T09:30:00.000Z",
    updatedAt: "2024-05-01T09:30:00.000Z",
  }));
}

async function backupBase64(count) {
  const zip = new JSZip();
  const manifest = { version: 1, exportedAt: new Date().toISOString(), references: library(count), templates: [], settings: {} };
  zip.file("sorvane-data.json", JSON.stringify(manifest));
  return (await zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" })).toString("base64");
}

// Hands the archive to the settings screen's restore input, as a chosen file would arrive.
function chooseArchive(base64) {
  const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
  const input = document.querySelector('input[type="file"][accept*="zip"]');
  const transfer = new DataTransfer();
  transfer.items.add(new File([bytes], "library.zip", { type: "application/zip" }));
  input.files = transfer.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

// Each measurement is one call into the page, so no single call outlasts the WebDriver client.
// They run in the page and answer in milliseconds.
async function timeFirstRender(count) {
  const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const navButton = (text) => [...document.querySelectorAll("nav button")].find((b) => b.textContent === text);
  const rows = () => document.querySelectorAll(".libraryItemV2").length;
  navButton("設定").click();
  while (rows() !== 0) await nextFrame();
  await nextFrame();
  const started = performance.now();
  navButton("文献ライブラリ").click();
  await Promise.resolve();
  while (rows() !== count) await nextFrame();
  await nextFrame();
  return performance.now() - started;
}

function typeInto(element, value) {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value").set;
  setter.call(element, value);
  element.dispatchEvent(new Event("input", { bubbles: true }));
}

async function timeKeystroke(selector, index, value, typeIntoSource) {
  const type = new Function(`return (${typeIntoSource})`)();
  const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const element = document.querySelectorAll(selector)[index];
  const started = performance.now();
  type(element, value);
  await Promise.resolve();
  const handled = performance.now() - started;
  await nextFrame();
  return { handled, painted: performance.now() - started };
}

// A search keystroke: to the next frame (the field shows the text) and to the changed list on screen.
async function timeSearch(value, typeIntoSource) {
  const type = new Function(`return (${typeIntoSource})`)();
  const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const rows = () => document.querySelectorAll(".libraryItemV2").length;
  const before = rows();
  const started = performance.now();
  type(document.querySelector(".libraryControls input"), value);
  await nextFrame();
  const painted = performance.now() - started;
  while (rows() === before) await nextFrame();
  await nextFrame();
  return { painted, listed: performance.now() - started };
}

// Resident memory of the host and the web view's processes it started.
function residentMegabytes(pid) {
  const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0);
  const children = readdirSync(`/proc/${pid}/task`).flatMap((task) =>
    readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number),
  );
  return rss / 1024 + children.reduce((sum, child) => sum + residentMegabytes(child), 0);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(app, count) {
  const firstRender = [];
  for (let run = 0; run < runs; run++) firstRender.push(await app.executeAsync(timeFirstRender, count));
  const memo = [];
  for (let run = 0; run < runs; run++) {
    memo.push(await app.executeAsync(timeKeystroke, ".memoCell textarea", Math.floor(count / 2), `メモ${run}`, typeInto.toString()));
  }
  const search = [];
  for (let run = 0; run < runs; run++) {
    search.push(await app.executeAsync(timeSearch, run % 2 === 0 ? "第1" : "", typeInto.toString()));
  }
  return {
    firstRender: median(firstRender),
    memoHandled: median(memo.map((m) => m.handled)),
    memoPainted: median(memo.map((m) => m.painted)),
    searchPainted: median(search.map((m) => m.painted)),
    searchListed: median(search.map((m) => m.listed)),
  };
}

for (const count of sizes) {
  const folders = freshFolders();
  mkdirSync(folders.downloads, { recursive: true });
  const archive = await backupBase64(count);
  const app = await launchApp({ folders });
  try {
    // Rendering tens of thousands of rows takes far longer than WebDriver's default script time.
    await app.call("POST", "/timeouts", { script: 30 * 60 * 1000 });
    const clickText = (selector, text) =>
      app.waitFor((selector, text) => {
        const button = [...document.querySelectorAll(selector)].find((element) => element.textContent === text);
        button?.click();
        return Boolean(button);
      }, { args: [selector, text] });
    await clickText("nav button", "設定");
    await clickText(".settingsHubTabs button", "アプリ・バックアップ");
    await app.waitFor(() => document.querySelector('input[type="file"][accept*="zip"]'));
    await app.execute(chooseArchive, archive);
    await app.waitFor(() => document.querySelector(".toast")?.textContent.includes("件の文献"), { timeout: 120000 });
    const figures = await measure(app, count);
    const ms = (value) => `${value.toFixed(1)} ms`;
    console.log(`library screen, ${count} entries: first render (median of ${runs})\t${ms(figures.firstRender)}\tshowing every row, no paging`);
    console.log(`library screen, ${count} entries: memo keystroke to render and save\t${ms(figures.memoHandled)}\tto the next frame ${ms(figures.memoPainted)}`);
    console.log(`library screen, ${count} entries: search keystroke to rendered list\t${ms(figures.searchListed)}\tto the typed text on screen ${ms(figures.searchPainted)}`);
    console.log(`resident memory, ${count} entries\t${residentMegabytes(hostProcessId(folders)).toFixed(0)} MB\thost and web view processes`);
  } finally {
    await app.quit();
  }
  try {
    // Start-up with this library: from launching the program to every row on screen (the
    // document comes back from the database copy when it is larger than local storage).
    const started = Date.now();
    const again = await launchApp({ folders });
    try {
      await again.waitFor((count) => document.querySelectorAll(".libraryItemV2").length === count, {
        args: [count],
        timeout: 30 * 60 * 1000,
      });
      console.log(`start-up with ${count} entries to every row shown\t${Date.now() - started} ms\tsee the empty-page start-up above`);
    } finally {
      await again.quit();
    }
  } finally {
    folders.remove();
  }
}

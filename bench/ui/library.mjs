// Library screen in the real application with large libraries: the first render of the screen,
// a memo keystroke to the end of its render and save, and a search keystroke to the rendered list.
// Run under a display (scripts/bench uses xvfb-run); SORVANE_BUILD_DIR names the build folder.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import JSZip from "jszip";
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

async function backupFile(folder, count) {
  const zip = new JSZip();
  const manifest = { version: 1, exportedAt: new Date().toISOString(), references: library(count), templates: [], settings: {} };
  zip.file("sorvane-data.json", JSON.stringify(manifest));
  const path = join(folder, `library-${count}.zip`);
  writeFileSync(path, await zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" }));
  return path;
}

// Runs in the page: every figure is the median of several runs, in milliseconds.
async function measureInPage(count, runs) {
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const typeInto = (element, value) => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value").set;
    setter.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const navButton = (text) => [...document.querySelectorAll("nav button")].find((b) => b.textContent === text);
  const rows = () => document.querySelectorAll(".libraryItemV2").length;

  const firstRender = [];
  for (let run = 0; run < runs; run++) {
    navButton("設定").click();
    await nextFrame();
    const started = performance.now();
    navButton("文献ライブラリ").click();
    if (rows() !== count) throw new Error(`expected ${count} rows, saw ${rows()}`);
    await nextFrame();
    firstRender.push(performance.now() - started);
  }

  const memoHandled = [];
  const memoPainted = [];
  const memo = document.querySelectorAll(".memoCell textarea")[Math.floor(count / 2)];
  for (let run = 0; run < runs; run++) {
    const started = performance.now();
    typeInto(memo, `メモ${run}`);
    memoHandled.push(performance.now() - started);
    await nextFrame();
    memoPainted.push(performance.now() - started);
  }

  const searchPainted = [];
  const search = document.querySelector(".libraryControls input");
  for (let run = 0; run < runs; run++) {
    const started = performance.now();
    typeInto(search, run % 2 === 0 ? "第1" : "");
    await nextFrame();
    searchPainted.push(performance.now() - started);
  }
  typeInto(search, "");
  await nextFrame();
  return { firstRender: median(firstRender), memoHandled: median(memoHandled), memoPainted: median(memoPainted), searchPainted: median(searchPainted) };
}

for (const count of sizes) {
  const folders = freshFolders();
  mkdirSync(folders.downloads, { recursive: true });
  const zipPath = await backupFile(folders.root, count);
  const app = await launchApp({ folders });
  try {
    await app.click("nav button:nth-child(3)");
    await app.waitFor(() => [...document.querySelectorAll(".settingsHubTabs button")].some((b) => b.textContent === "アプリ・バックアップ"));
    await app.execute(() => [...document.querySelectorAll(".settingsHubTabs button")].find((b) => b.textContent === "アプリ・バックアップ").click());
    await app.waitFor(() => document.querySelector('input[type="file"][accept*="zip"]'));
    await app.type('input[type="file"][accept*="zip"]', zipPath);
    await app.waitFor(() => document.querySelector(".toast")?.textContent.includes("件の文献"), { timeout: 120000 });
    const figures = await app.executeAsync(measureInPage, count, runs);
    const ms = (value) => `${value.toFixed(1)} ms`;
    console.log(`library screen, ${count} entries: first render (median of ${runs})\t${ms(figures.firstRender)}\tshowing every row, no paging`);
    console.log(`library screen, ${count} entries: memo keystroke to render and save\t${ms(figures.memoHandled)}\tto the next frame ${ms(figures.memoPainted)}`);
    console.log(`library screen, ${count} entries: search keystroke to rendered list\t${ms(figures.searchPainted)}\tincluding the next frame`);
  } finally {
    await app.quit();
    folders.remove();
  }
}

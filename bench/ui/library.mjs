// Library screen in the real application with large libraries: start-up, returning to the screen,
// memo and search keystrokes, scrolling the whole list, bulk actions, the reference-list pane and
// resident memory, each printed next to what it is compared with, measured in the same run.
// Run under a display (scripts/bench uses xvfb-run); SORVANE_BUILD_DIR names the build folder.
// BENCH_LIBRARY_SIZES picks the library sizes (the 1,000-entry run is the memory baseline);
// BENCH_LIBRARY_PHASES picks the measurements (return,memo,search,scroll,bulk,pane,memory,startup);
// with memory on, a reading follows every phase, and BENCH_LIBRARY_IDLE_SECONDS adds readings while
// the page then sits idle, to see whether what the phases left is given back.
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import JSZip from "jszip";
import { childProcesses } from "../processes.mjs";
import { chooseFile, closeWindow, hostProcessId } from "../../tests/e2e/servers/pageTools.mjs";
import { freshFolders, launchApp, testHostBinary } from "../../tests/e2e/webdriver.mjs";

const sizes = (process.env.BENCH_LIBRARY_SIZES || "1000,5000,20000,100000").split(",").map(Number);
const runs = Number(process.env.BENCH_RUNS || 5);
const phases = new Set((process.env.BENCH_LIBRARY_PHASES || "return,memo,search,scroll,bulk,pane,memory,startup").split(","));
const idleSeconds = Number(process.env.BENCH_LIBRARY_IDLE_SECONDS || 0);
const keystrokes = 30;
const firstScreenMark = "sorvane-first-screen";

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
    // Some rows carry a long memo, so rows differ in height.
    memo: index % 5 === 0 ? "要確認" : index % 7 === 0 ? "第2章の議論を参照。\n調査地の変遷を比較すること。\n再読" : "",
    url: index % 11 === 0 ? `https://example.org/article/${index}` : "",
    accessedAt: "",
    tags: [`タグ${index % 30}`],
    citeSelected: index % 10 === 0,
    status: "unconfirmed",
    candidates: {},
    createdAt: "2024-05-01T09:30:00.000Z",
    updatedAt: "2024-05-01T09:30:00.000Z",
  }));
}

const restoreInput = 'input[type="file"][accept*="zip"]';

async function backupArchive(count) {
  const zip = new JSZip();
  const manifest = { version: 1, exportedAt: new Date().toISOString(), references: library(count), templates: [], settings: {} };
  zip.file("sorvane-data.json", JSON.stringify(manifest));
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

// Hands the archive to the settings screen's restore input, as a chosen file would arrive.
// Page-side helpers every measurement below uses; installed once per page.
function installPageTools() {
  const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  // The main thread is free again: React's scheduled work and the effects have run.
  const idle = () => new Promise((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done();
    channel.port2.postMessage(null);
  });
  window.benchTools = {
    nextFrame,
    idle,
    async frames(count) {
      for (let i = 0; i < count; i++) await nextFrame();
    },
    // Resolves right after the change of the page that makes the condition true, before it is
    // drawn, so a frame awaited next is the one that shows it; a condition not met by a change of
    // the page's elements is looked at every frame. A minute without it means the measurement is
    // broken.
    until(condition) {
      const deadline = performance.now() + 60000;
      return new Promise((done, fail) => {
        let frame;
        const observer = new MutationObserver(() => check());
        const settled = (outcome) => {
          observer.disconnect();
          cancelAnimationFrame(frame);
          outcome();
          return true;
        };
        const check = () => {
          if (condition()) return settled(done);
          if (performance.now() > deadline) return settled(() => fail(new Error(`never came true: ${condition}`)));
          return false;
        };
        if (check()) return;
        observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
        const poll = () => {
          if (!check()) frame = requestAnimationFrame(poll);
        };
        frame = requestAnimationFrame(poll);
      });
    },
    rows: () => document.querySelectorAll(".libraryItemV2").length,
    listCount: () => Number(document.querySelector(".libraryListV2 [aria-setsize]")?.getAttribute("aria-setsize") ?? 0),
    button(selector, text) {
      return [...document.querySelectorAll(selector)].find((element) => element.textContent.trim() === text);
    },
    typeInto(element, value) {
      const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value").set;
      setter.call(element, value);
      element.dispatchEvent(new Event("input", { bubbles: true }));
    },
    header: () => document.querySelector(".libraryHeader p").textContent,
    // The page has been calm for two seconds: no task held the main thread for more than 50 ms,
    // so work left over from earlier actions (a save, an automatic backup) is over.
    async calm() {
      const deadline = performance.now() + 120000;
      let calmSince = performance.now();
      while (performance.now() - calmSince < 2000 && performance.now() < deadline) {
        const asked = performance.now();
        await new Promise((done) => setTimeout(done, 20));
        if (performance.now() - asked > 70) calmSince = performance.now();
      }
    },
    percentile(values, share) {
      const sorted = [...values].sort((a, b) => a - b);
      return sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * share) - 1)];
    },
  };
}

// Either two frames after the settings are shown, or once the page has been calm there (what the
// settings screen loads when it opens is then over).
async function timeReturnFromSettings(count, waitForCalm) {
  const { button, calm, frames, listCount, nextFrame, rows, until } = window.benchTools;
  // The library screen is kept, hidden, while another screen is shown.
  const libraryShown = () => document.querySelector(".libraryHeader")?.checkVisibility() === true;
  button("nav button", "設定").click();
  await until(() => !libraryShown() && document.querySelector(".settingsHubTabs"));
  await frames(2);
  if (waitForCalm) await calm();
  const started = performance.now();
  button("nav button", "文献ライブラリ").click();
  await until(() => libraryShown() && rows() > 0 && listCount() === count);
  await nextFrame();
  return performance.now() - started;
}

// Types into the memo of a row half-way down the list, each keystroke to the end of its input
// event (the page's script: render, commit and effects), to its handled end (main thread free
// again) and to the next frame.
async function timeMemoKeystrokes(count, waitForCalm) {
  const { calm, frames, idle, nextFrame, percentile, typeInto } = window.benchTools;
  if (waitForCalm) await calm();
  window.scrollTo(0, (document.documentElement.scrollHeight - innerHeight) / 2);
  await frames(4);
  const memo = [...document.querySelectorAll(".memoCell textarea")].find((field) => {
    const box = field.getBoundingClientRect();
    return box.top > 0 && box.bottom < innerHeight;
  });
  memo.focus();
  const script = [];
  const handled = [];
  const painted = [];
  for (let i = 0; i < count; i++) {
    const started = performance.now();
    typeInto(memo, `${memo.value}あ`);
    script.push(performance.now() - started);
    await idle();
    handled.push(performance.now() - started);
    await nextFrame();
    painted.push(performance.now() - started);
    await frames(2);
  }
  const stillFocused = document.activeElement === memo;
  memo.blur();
  const figures = (values) => ({ p50: percentile(values, 0.5), p95: percentile(values, 0.95) });
  return { script: figures(script), handled: figures(handled), painted: figures(painted), stillFocused };
}

// Search keystrokes that alternately narrow and widen the list: to the typed text on screen, and to
// the changed list on screen. They start on a calm page, so that what earlier phases left to do (a
// restore's save) is not in the figure, with the window scrolled that share of the way down: at the
// top the field is in view, as when one types into it; further down it has been scrolled away.
async function timeSearchKeystrokes(count, scrolledShare) {
  const { calm, frames, listCount, nextFrame, percentile, typeInto, until } = window.benchTools;
  window.scrollTo(0, scrolledShare * (document.documentElement.scrollHeight - innerHeight));
  await frames(4);
  await calm();
  const field = document.querySelector(".libraryControls input");
  const painted = [];
  const listed = [];
  for (let i = 0; i < count; i++) {
    const before = listCount();
    const started = performance.now();
    typeInto(field, i % 2 === 0 ? "第1" : "");
    await nextFrame();
    painted.push(performance.now() - started);
    await until(() => listCount() !== before && listCount() > 0);
    await nextFrame();
    listed.push(performance.now() - started);
    await frames(2);
  }
  return { painted: percentile(painted, 0.95), listed: percentile(listed, 0.95) };
}

// Scrolls one tenth of the way from the top to the bottom of the list, a stretch per frame; records
// the frame times and, once it stops, whether rows are missing from the view or still drawn light
// (as rows flung past are). One call per tenth keeps each call well inside WebDriver's wait for an
// answer on a slow machine.
async function timeScrollStretch(step, part, parts) {
  const { frames } = window.benchTools;
  const blankStretches = () => {
    const list = document.querySelector(".libraryListV2").getBoundingClientRect();
    const rows = [...document.querySelectorAll(".libraryItemV2, .passingRow")].map((row) => row.getBoundingClientRect());
    const from = Math.max(list.top, 0);
    const to = Math.min(list.bottom, innerHeight);
    let blank = 0;
    let run = 0;
    for (let y = from; y < to; y += 4) {
      const covered = rows.some((box) => box.top <= y && box.bottom >= y);
      run = covered ? 0 : run + 4;
      // Wider than the gap between two rows.
      if (run === 12) blank++;
    }
    return blank;
  };
  if (part === 0) {
    window.scrollTo(0, 0);
    await frames(4);
  }
  const bottom = document.documentElement.scrollHeight - innerHeight;
  const stop = part === parts - 1 ? bottom - 1 : (bottom * (part + 1)) / parts;
  const frameTimes = [];
  let last = await new Promise((done) => requestAnimationFrame(done));
  while (scrollY < stop && scrollY < bottom - 1) {
    window.scrollBy(0, step);
    const now = await new Promise((done) => requestAnimationFrame(done));
    frameTimes.push(now - last);
    last = now;
  }
  await frames(3);
  return { frameTimes, blank: blankStretches(), light: document.querySelectorAll(".passingRow").length, height: bottom };
}

async function timeScrollThrough(app, step) {
  const parts = 10;
  const frameTimes = [];
  let blank = 0;
  let light = 0;
  let height = 0;
  for (let part = 0; part < parts; part++) {
    const stretch = await app.executeAsync(timeScrollStretch, step, part, parts);
    frameTimes.push(...stretch.frameTimes);
    blank += stretch.blank;
    light += stretch.light;
    height = stretch.height;
  }
  const sorted = frameTimes.sort((a, b) => a - b);
  const p95 = sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)];
  return { p95, frames: frameTimes.length, blank, light, stops: parts, height };
}

// The same window scrolling a page as tall as the list that draws only its background, a stretch per
// frame as above: what repainting the whole view costs this display, whatever the page holds.
async function emptyPageScroll(windowRect, height, step, frameCount) {
  const folders = freshFolders();
  try {
    const app = await launchApp({ folders, extraArgs: ["--start-page", "about:blank"], ready: () => document.readyState === "complete" });
    try {
      await app.setWindowRect({ width: windowRect.width, height: windowRect.height });
      return await app.executeAsync(async (height, step, frameCount) => {
        document.body.style.margin = "0";
        document.body.innerHTML = `<div style="height:${height}px;background:#f6f7f4"></div>`;
        const frame = () => new Promise((done) => requestAnimationFrame(done));
        for (let i = 0; i < 4; i++) await frame();
        const frameTimes = [];
        let last = await frame();
        for (let i = 0; i < frameCount; i++) {
          window.scrollTo(0, (i * step) % (height - innerHeight));
          const now = await frame();
          frameTimes.push(now - last);
          last = now;
        }
        const sorted = frameTimes.sort((a, b) => a - b);
        return sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)];
      }, height, step, frameCount);
    } finally {
      await app.quit();
    }
  } finally {
    folders.remove();
  }
}

// The click is done once the list shows `listCount` rows and the header ends with `headerEnd`
// (either may be left out). With `waitForCalm` it is made once the page is calm, so the work an
// earlier action left (its save) is not in the figure.
async function timeClick(selector, text, { listCount, headerEnd }, waitForCalm = false) {
  const { button, calm, nextFrame, until } = window.benchTools;
  const condition = () =>
    (listCount === undefined || window.benchTools.listCount() === listCount) &&
    (headerEnd === undefined || window.benchTools.header().endsWith(headerEnd));
  if (waitForCalm) await calm();
  const started = performance.now();
  button(selector, text).click();
  await until(condition);
  await nextFrame();
  return performance.now() - started;
}

async function timeBulkTagAdd(tag, waitForCalm) {
  const { calm, nextFrame, typeInto, until, button } = window.benchTools;
  typeInto(document.querySelector(".bulkNewTagInput"), tag);
  await nextFrame();
  if (waitForCalm) await calm();
  const started = performance.now();
  button(".tagBar button", "選択中へ一括追加").click();
  await until(() => [...document.querySelectorAll(".libraryItemV2 .tagChip")].some((chip) => chip.textContent === tag));
  await nextFrame();
  return performance.now() - started;
}

// Opens the reference-list pane, then drags its first item into the middle of the view, from the
// drop to the new order on screen.
async function timeReferenceListPane(waitForCalm) {
  const { button, calm, frames, nextFrame, until } = window.benchTools;
  const items = () => [...document.querySelectorAll(".bibliographyBuilder li")];
  const Drag = typeof DragEvent === "function" ? DragEvent : MouseEvent;
  if (waitForCalm) await calm();
  const started = performance.now();
  button(".libraryModeTabs button", `文献リスト ${document.querySelector(".libraryModeTabs span").textContent}`).click();
  await until(() => items().length > 0);
  await nextFrame();
  const opened = performance.now() - started;
  document.querySelector(".bibliographyScroller").scrollIntoView({ block: "center" });
  const drags = [];
  const moved = [];
  for (let run = 0; run < 5; run++) {
    await frames(2);
    // Dropped on the lower half of the item in the middle of the view, away from the edges that scroll.
    const first = items()[0];
    const firstText = first.textContent;
    const view = document.querySelector(".bibliographyScroller").getBoundingClientRect();
    const middle = view.top + view.height / 2;
    const target = document.elementFromPoint(view.left + 80, middle).closest("li");
    const box = target.getBoundingClientRect();
    const at = { bubbles: true, cancelable: true, clientX: view.left + 80, clientY: Math.max(middle, box.top + box.height / 2 + 1) };
    first.dispatchEvent(new Drag("dragstart", at));
    await nextFrame();
    target.dispatchEvent(new Drag("dragover", at));
    await nextFrame();
    const dropped = performance.now();
    target.dispatchEvent(new Drag("drop", at));
    first.dispatchEvent(new Drag("dragend", at));
    await nextFrame();
    drags.push(performance.now() - dropped);
    moved.push(items()[0].textContent !== firstText);
  }
  button(".libraryModeTabs button", "文献一覧").click();
  // The list of entries stays in the page, hidden, while the reference list is shown.
  await until(() => document.querySelector(".libraryItemV2")?.checkVisibility());
  return { opened, drag: Math.max(...drags), moved: moved.filter(Boolean).length };
}

// Resident memory of a process and every process it started (the web view's), in MB, and each
// process's own share by name with its anonymous part (the heaps) beside it.
function residentMemory(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)?.[1] ?? 0) / 1024;
  const name = /Name:\s+(\S+)/.exec(status)?.[1] ?? String(pid);
  const own = { name, resident: field("VmRSS"), anonymous: field("RssAnon") };
  const parts = [own, ...childProcesses(pid).flatMap((child) => residentMemory(child).parts)];
  return { total: parts.reduce((sum, part) => sum + part.resident, 0), parts };
}

const memoryText = ({ total, parts }) =>
  `${total.toFixed(0)} MB (${parts.filter((part) => part.resident >= 1).map((part) => `${part.name} ${part.resident.toFixed(0)}, anonymous ${part.anonymous.toFixed(0)}`).join("; ")})`;

// When a process was started, in milliseconds since the epoch (to the kernel's clock tick).
function processStartedAt(pid) {
  const bootedAt = Date.now() - Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]) * 1000;
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  const ticksPerSecond = 100;
  return bootedAt + (Number(fields[19]) * 1000) / ticksPerSecond;
}

// Of an even count, the mean of the middle two: the upper one alone made a median of two runs their worst.
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

// The same host showing an empty page without a driver: from exec to its load event.
function emptyPageStartUp() {
  const folders = freshFolders();
  const args = ["--profile", folders.profile, "--config", folders.config, "--start-page", "about:blank", "--report-load"];
  const started = process.hrtime.bigint();
  const child = spawn(testHostBinary(), args, { stdio: ["ignore", "pipe", "ignore"] });
  return new Promise((done, fail) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      fail(new Error("the empty page did not finish loading"));
    }, 60000);
    child.stdout.on("data", (chunk) => {
      if (!String(chunk).includes("loaded")) return;
      const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
      clearTimeout(timer);
      child.kill("SIGTERM");
      child.once("exit", () => {
        folders.remove();
        done(elapsed);
      });
    });
  });
}

// The same host showing an empty page, started by the driver as the library's start-ups are: from
// exec to the page's load event. The driver's own session set-up is in both figures.
async function emptyPageStartUpUnderDriver() {
  const folders = freshFolders();
  try {
    const app = await launchApp({ folders, extraArgs: ["--start-page", "about:blank"], ready: () => document.readyState === "complete" });
    try {
      const loadedAt = await app.execute(() => {
        const navigation = performance.getEntriesByType("navigation")[0];
        return performance.timeOrigin + (navigation?.loadEventEnd || 0);
      });
      return loadedAt - processStartedAt(hostProcessId(folders));
    } finally {
      await app.quit();
    }
  } finally {
    folders.remove();
  }
}

// From the host's exec to the library's first screen painted with its rows, the start-up check
// over and the search field taking a keystroke (the page marks the painted first screen).
async function libraryStartUp(folders) {
  const app = await launchApp({ folders });
  try {
    await app.call("POST", "/timeouts", { script: 30 * 60 * 1000 });
    const shownAt = await app.executeAsync(async (mark) => {
      const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      while (performance.getEntriesByName(mark).length === 0 || document.querySelector(".busy")) await nextFrame();
      const field = document.querySelector(".libraryControls input");
      if (!field || !document.querySelector(".libraryItemV2")) throw new Error("no rows on the first screen");
      const markedAt = performance.timeOrigin + performance.getEntriesByName(mark)[0].startTime;
      // A keystroke in the search field right after: when it is on screen.
      const typed = performance.now();
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      setter.call(field, "第");
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await nextFrame();
      return { markedAt, keystroke: performance.now() - typed, typedAt: performance.timeOrigin + performance.now() };
    }, firstScreenMark);
    const execAt = processStartedAt(hostProcessId(folders));
    return { shown: shownAt.markedAt - execAt, typed: shownAt.typedAt - execAt, keystroke: shownAt.keystroke };
  } finally {
    await app.quit();
  }
}

async function withLibrary(count, body) {
  const folders = freshFolders();
  mkdirSync(folders.downloads, { recursive: true });
  try {
    const archive = await backupArchive(count);
    const app = await launchApp({ folders });
    try {
      // Restoring and measuring a large library takes longer than WebDriver's default script time.
      await app.call("POST", "/timeouts", { script: 30 * 60 * 1000 });
      await app.execute(installPageTools);
      const clickText = (selector, text) =>
        app.waitFor((selector, text) => {
          const button = [...document.querySelectorAll(selector)].find((element) => element.textContent === text);
          button?.click();
          return Boolean(button);
        }, { args: [selector, text] });
      await clickText("nav button", "設定");
      await clickText(".settingsHubTabs button", "アプリ・バックアップ");
      await app.waitFor((selector) => document.querySelector(selector), { args: [restoreInput] });
      await chooseFile(app, restoreInput, "library.zip", archive, "application/zip");
      await app.waitFor(() => document.querySelector(".toast")?.textContent.includes("件の文献"), { timeout: 30 * 60 * 1000 });
      await clickText("nav button", "文献ライブラリ");
      await body(app, folders);
      // The restored library may still be on its way to the database.
      await closeWindow(app, folders);
    } finally {
      await app.quit();
    }
    const startUps = [];
    for (let run = 0; run < (phases.has("startup") ? Math.min(runs, 3) : 0); run++) startUps.push(await libraryStartUp(folders));
    return startUps;
  } finally {
    folders.remove();
  }
}

const emptyRuns = [];
const emptyDriverRuns = [];
for (let run = 0; run < (phases.has("startup") ? runs : 0); run++) {
  emptyRuns.push(await emptyPageStartUp());
  emptyDriverRuns.push(await emptyPageStartUpUnderDriver());
}
const emptyPage = median(emptyDriverRuns);
if (phases.has("startup")) {
  console.log(`empty-page start-up under the driver (median of ${runs})\t${ms(emptyPage)}\tthe same host loading about:blank, started as the library runs are`);
  console.log(`empty-page start-up without a driver (median of ${runs})\t${ms(median(emptyRuns))}\tthe same host loading about:blank, started directly`);
}

let baselineMemory;
for (const count of sizes) {
  const label = `${count} entries`;
  const startUps = await withLibrary(count, async (app, folders) => {
    const memoryAfter = (what) => {
      if (phases.has("memory")) console.log(`${label}: resident memory after ${what}\t${memoryText(residentMemory(hostProcessId(folders)))}\tphase by phase`);
    };
    memoryAfter("the restore");
    if (phases.has("return")) {
      for (const waitForCalm of [false, true]) {
        const returns = [];
        for (let run = 0; run < runs; run++) returns.push(await app.executeAsync(timeReturnFromSettings, count, waitForCalm));
        const when = waitForCalm ? "from calm settings" : "two frames after the settings are shown";
        console.log(`${label}: return to the library screen from the settings, ${when} (median of ${runs})\t${ms(median(returns))}\tbudget 100 ms at 20000`);
      }
      memoryAfter("the returns");
    }

    if (phases.has("memo")) {
      const figures = ({ p50, p95 }) => `${ms(p95)} (p50 ${ms(p50)})`;
      for (const waitForCalm of [false, true]) {
        const memo = await app.executeAsync(timeMemoKeystrokes, keystrokes, waitForCalm);
        const when = waitForCalm ? "on a calm page" : "right after the earlier phases";
        console.log(`${label}: memo keystroke ${when}, main thread to handled (p95 of ${keystrokes})\t${figures(memo.handled)}\tto the next frame ${figures(memo.painted)}, its input event's script ${figures(memo.script)}; budget 16 ms at 20000; memo kept focus: ${memo.stillFocused}`);
      }
      memoryAfter("the memo keystrokes");
    }

    if (phases.has("search")) {
      const search = await app.executeAsync(timeSearchKeystrokes, keystrokes, 0);
      const scrolledAway = await app.executeAsync(timeSearchKeystrokes, keystrokes, 0.5);
      console.log(`${label}: search keystroke to the filtered list on screen, the field in view (p95 of ${keystrokes})\t${ms(search.listed)}\ttyped text on screen ${ms(search.painted)}; budget 50 ms at 20000; with the window scrolled half-way down the list ${ms(scrolledAway.listed)} (typed text ${ms(scrolledAway.painted)})`);
      memoryAfter("the search keystrokes");
    }

    if (phases.has("scroll")) {
      const step = count >= 100000 ? 4000 : 1600;
      const scroll = await timeScrollThrough(app, step);
      const floor = await emptyPageScroll(await app.windowRect(), scroll.height, step, Math.min(scroll.frames, 300));
      console.log(`${label}: scrolling top to bottom, ${step} px a frame (${scroll.frames} frames, ${(scroll.height / 1e6).toFixed(2)} Mpx), frame time p95\t${ms(scroll.p95)}\tbudget 20 ms; an empty page scrolled the same way in the same window ${ms(floor)}; blank stretches after ${scroll.stops} stops: ${scroll.blank}, rows still drawn light three frames after them: ${scroll.light}`);
      memoryAfter("the scroll");
    }

    if (phases.has("bulk")) {
      for (const waitForCalm of [false, true]) {
        const selectAll = [];
        const deselect = [];
        const tagFilter = [];
        const bulkTag = [];
        const everyEntryShownAndSelected = { listCount: count, headerEnd: ` ${count}件` };
        for (let run = 0; run < runs; run++) {
          selectAll.push(await app.executeAsync(timeClick, ".tagBar button", "すべて（全件選択）", everyEntryShownAndSelected, waitForCalm));
          bulkTag.push(await app.executeAsync(timeBulkTagAdd, `一括${waitForCalm ? "静" : ""}${run}`, waitForCalm));
          deselect.push(await app.executeAsync(timeClick, ".tagBar button", "選択解除", { headerEnd: " 0件" }, waitForCalm));
          tagFilter.push(await app.executeAsync(timeClick, ".tagBar button", "タグ3", { listCount: Math.ceil((count - 3) / 30) }, waitForCalm));
        }
        const when = waitForCalm ? "each from a calm page" : "each right after the one before";
        console.log(`${label}: すべて（全件選択）, ${when} (median of ${runs})\t${ms(median(selectAll))}\tbudget 100 ms at 20000; 選択解除 ${ms(median(deselect))}`);
        console.log(`${label}: bulk tag add to every entry, ${when} (median of ${runs})\t${ms(median(bulkTag))}\tbudget 100 ms at 20000; tag filter click ${ms(median(tagFilter))}`);
      }
      memoryAfter("the bulk actions");
    }

    if (phases.has("pane")) {
      for (const waitForCalm of [false, true]) {
        await app.executeAsync(timeClick, ".tagBar button", "すべて（全件選択）", { listCount: count, headerEnd: ` ${count}件` });
        const pane = await app.executeAsync(timeReferenceListPane, waitForCalm);
        const when = waitForCalm ? "from a calm page" : "right after すべて（全件選択）";
        console.log(`${label}: reference-list pane with ${count} selected: open, ${when}\t${ms(pane.opened)}\tbudget 100 ms; slowest of 5 drag reorders, drop to the next frame ${ms(pane.drag)} (${pane.moved} of 5 changed the order on screen), budget 50 ms`);
      }
      memoryAfter("the reference-list pane");
    }

    if (phases.has("memory")) {
      const memory = residentMemory(hostProcessId(folders)).total;
      baselineMemory ??= count <= 1000 ? memory : undefined;
      const comparison = baselineMemory === undefined ? "no 1000-entry run to compare with" : `1000-entry figure + 400 MB = ${(baselineMemory + 400).toFixed(0)} MB`;
      console.log(`${label}: resident memory, host and web view processes\t${memory.toFixed(0)} MB\t${comparison}`);
      for (let waited = 15; waited <= idleSeconds; waited += 15) {
        await new Promise((done) => setTimeout(done, 15000));
        memoryAfter(`${waited} s idle`);
      }
    }
  });
  if (!phases.has("startup")) continue;
  const shown = median(startUps.map((s) => s.shown));
  const typed = median(startUps.map((s) => s.typed));
  const budget = count >= 20000 ? "2×" : count >= 5000 ? "1.3×" : "none";
  console.log(`${label}: start-up to the first rows shown (median of ${startUps.length})\t${ms(shown)}\t${(shown / emptyPage).toFixed(2)}× the empty page (${ms(emptyPage)}), budget ${budget}; search keystroke on screen at ${ms(typed)} = ${(typed / emptyPage).toFixed(2)}× (${ms(median(startUps.map((s) => s.keystroke)))} after the first screen)`);
}

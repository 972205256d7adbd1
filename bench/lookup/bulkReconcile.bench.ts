// Times a bulk reconciliation of 200 entries against catalogue answers that each take 50 ms,
// through the real clients, fetch wrapper and parsers, with the host bridge faked.
// Run: node bench/lookup/run.mjs
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { createUpdate, type AppContext, type ReferencesUpdate } from "../../web/store/appContext";
import { createReference } from "../../web/store/reference";
import { defaultSettings } from "../../web/store/stateDocument";
import type { ApiResponse, Reference } from "../../web/store/types";
import { reconcileReferences } from "../../web/lookup/reconcile";

const entryCount = 200;
const libraryCount = 2000;
const answerDelayMs = 50;
const variantsPerEntry = 2;
const workers = 2;

// jsdom ships without type declarations; only its window is used.
const { JSDOM } = createRequire(import.meta.url)("jsdom") as { JSDOM: new (html: string) => { window: Window & typeof globalThis } };
const page = new JSDOM("").window;
Object.assign(globalThis, { window: page, DOMParser: page.DOMParser });

const fixtures = join(import.meta.dirname, "../../web/lookup/fixtures");
const read = (name: string) => readFileSync(join(fixtures, name), "utf8");
const answers: Array<[string, ApiResponse]> = [
  ["/api/cinii?", { status: 200, contentType: "application/json", body: read("cinii-articles.json") }],
  ["/api/ndl?", { status: 200, contentType: "application/xml", body: read("ndl-opensearch.xml") }],
  ["/api/jstage?", { status: 200, contentType: "application/xml", body: read("jstage-search.xml") }],
  ["/api/crossref?", { status: 200, contentType: "application/json", body: read("crossref-works.json") }],
];

let inFlight = 0;
let mostInFlight = 0;
let requests = 0;
page.__SORVANE_BRIDGE__ = {
  async invoke(_command: string, args: Record<string, unknown>) {
    const path = String(args.path);
    requests++;
    mostInFlight = Math.max(mostInFlight, ++inFlight);
    await new Promise((resolve) => setTimeout(resolve, answerDelayMs));
    inFlight--;
    return answers.find(([prefix]) => path.startsWith(prefix))?.[1] ?? { status: 404, contentType: "text/plain", body: "" };
  },
};

// Titles close to the answers' but never exact, so every hit is usable yet none is strong and
// both title variants are searched.
function sampleEntry(index: number): Reference {
  const title = index % 2 === 0 ? `近代日本の宗教政策 第${index}報` : `Religion and the State in Modern Japan ${index}`;
  return {
    ...createReference(),
    id: `entry-${index}`,
    title,
    candidates: { title: [{ value: `${title}（改訂）`, source: "pdf", confidence: "medium" }] },
  };
}

const library = Array.from({ length: libraryCount }, (_, i) => sampleEntry(i));
const run = library.slice(0, entryCount);
let latest = library;
let applyMs = 0;
const toasts: string[] = [];
const setRefs = (next: ReferencesUpdate) => {
  const started = performance.now();
  latest = typeof next === "function" ? next(latest) : next;
  applyMs += performance.now() - started;
};
const context: AppContext = {
  references: library,
  templates: [],
  settings: { ...defaultSettings, ciniiAppId: "bench" },
  refItem: undefined,
  setRefs,
  setTemplates: () => {},
  setSettings: () => {},
  update: createUpdate(undefined, setRefs),
  setView: () => {},
  setSelectedId: () => {},
  showToast: (text) => toasts.push(text),
  changesStored: () => Promise.resolve(),
  setBusy: () => {},
  setExternalHits: () => {},
  setOcrPrompt: () => {},
};

const cpuBefore = process.cpuUsage();
const started = performance.now();
await reconcileReferences(context, run, "一括照合");
const totalMs = performance.now() - started;
const cpu = process.cpuUsage(cpuBefore);
const idealMs = (entryCount / workers) * variantsPerEntry * answerDelayMs;

const format = (ms: number) => `${ms.toFixed(1)} ms`;
console.log(`bulk reconciliation of ${entryCount} entries in a library of ${libraryCount}, answers after ${answerDelayMs} ms`);
console.log(`  total time          ${format(totalMs)}`);
console.log(`  ideal               ${format(idealMs)} (${entryCount} / ${workers} x ${variantsPerEntry} variants x ${answerDelayMs} ms)`);
console.log(`  overhead            ${format(totalMs - idealMs)} (${(((totalMs - idealMs) / idealMs) * 100).toFixed(1)} %)`);
console.log(`  page-thread CPU     ${format((cpu.user + cpu.system) / 1000)} (parsing, scoring, merging)`);
console.log(`  applying results    ${format(applyMs)} (one library update)`);
console.log(`  requests            ${requests}, at most ${mostInFlight} in flight`);
console.log(`  summary             ${toasts.join(" | ")}`);

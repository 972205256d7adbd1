// PDF reading in headless Chromium: text-layer extraction with the field heuristics of a 20-page
// Japanese PDF (median of several runs), and OCR of five of its pages by tesseract.js next to the
// native tesseract command on the same page images. Run: node bench/pdf/run.mjs
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, rmSync } from "node:fs";
import { join, relative } from "node:path";
import { repoRoot, startHarness } from "../../tests/browser/pdf/harnessServer.mjs";

const PDF = join(repoRoot, "tests/fixtures/pdf/twenty-pages.pdf");
const PAGE_COUNT = 20;
const EXTRACTION_RUNS = 9;
const OCR_PAGES = [1, 2, 3, 19, 20];
// The scale at which OCR renders a page, in dots per inch of paper.
const OCR_DPI = 2.35 * 72;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// Dice coefficient over character bigrams, white space ignored: how close two recognitions are.
function similarity(a, b) {
  const bigrams = (text) => {
    const compact = text.replace(/\s/g, "");
    const counts = new Map();
    for (let i = 0; i + 1 < compact.length; i++) counts.set(compact.slice(i, i + 2), (counts.get(compact.slice(i, i + 2)) ?? 0) + 1);
    return { counts, total: Math.max(0, compact.length - 1) };
  };
  const x = bigrams(a);
  const y = bigrams(b);
  if (x.total === 0 || y.total === 0) return 0;
  let shared = 0;
  for (const [bigram, count] of x.counts) shared += Math.min(count, y.counts.get(bigram) ?? 0);
  return (2 * shared) / (x.total + y.total);
}

function renderPages(outDir) {
  rmSync(outDir, { recursive: true, force: true });
  mkdirSync(outDir, { recursive: true });
  for (const page of OCR_PAGES) {
    execFileSync("pdftoppm", ["-r", String(OCR_DPI), "-f", String(page), "-l", String(page), "-png", "-singlefile", PDF, join(outDir, `page-${page}`)]);
  }
  return OCR_PAGES.map((page) => join(outDir, `page-${page}.png`));
}

function textLayer(page) {
  return execFileSync("pdftotext", ["-f", String(page), "-l", String(page), PDF, "-"], { encoding: "utf8" });
}

// One thread, as in the browser's OCR worker; several OpenMP threads also crawl on a busy machine.
function nativeTesseract(image) {
  const options = { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"], env: { ...process.env, OMP_THREAD_LIMIT: "1" } };
  if (spawnSync("tesseract", ["--version"], options).status !== 0) return undefined;
  const start = performance.now();
  const text = execFileSync("tesseract", [image, "-", "-l", "jpn+eng", "--oem", "1", "--dpi", "300", "-c", "preserve_interword_spaces=1"], options);
  return { ms: performance.now() - start, text };
}

const harness = await startHarness();
try {
  const { page, context } = await harness.openPage();
  const times = await page.evaluate(([name, runs]) => window.pdfHarness.timeExtraction(name, runs), ["twenty-pages.pdf", EXTRACTION_RUNS]);
  const total = median(times);
  console.log(`text layer + heuristics, ${PAGE_COUNT}-page Japanese PDF (median of ${EXTRACTION_RUNS} runs, first run included):`);
  console.log(`  whole document ${ms(total)}, per page ${ms(total / PAGE_COUNT)}; fastest ${ms(Math.min(...times))}, slowest ${ms(Math.max(...times))}`);

  const outDir = join(repoRoot, "bench/pdf/.pages");
  const images = renderPages(outDir);
  const urls = images.map((image) => `/@fs${image}`);
  console.log(`OCR of pages ${OCR_PAGES.join(", ")} rendered at ${OCR_DPI.toFixed(1)} dpi (jpn+eng, LSTM only, one thread each):`);
  const startup = await page.evaluate(() => window.pdfHarness.startEngine());
  console.log(`  tesseract.js engine start ${ms(startup)}`);
  const browserPages = [];
  const nativePages = [];
  for (const [i, url] of urls.entries()) {
    const result = await page.evaluate((imageUrl) => window.pdfHarness.recognizeImage(imageUrl), url);
    browserPages.push(result);
    const truth = textLayer(OCR_PAGES[i]);
    const line = [`  page ${OCR_PAGES[i]}: tesseract.js ${ms(result.ms)} (match ${similarity(result.text, truth).toFixed(3)})`];
    const native = nativeTesseract(images[i]);
    if (native) {
      nativePages.push(native);
      line.push(`native ${ms(native.ms)} (match ${similarity(native.text, truth).toFixed(3)})`);
    }
    console.log(line.join(", "));
  }
  await page.evaluate(() => window.pdfHarness.stopEngine());
  await context.close();
  const sum = (list) => list.reduce((a, b) => a + b.ms, 0);
  const nativeTotal = nativePages.length > 0 ? `, native ${ms(sum(nativePages))}` : ", native tesseract not installed";
  console.log(`  total: tesseract.js ${ms(sum(browserPages))}${nativeTotal}`);
  console.log(`  (match: bigram Dice similarity to the page's text layer; page images in ${relative(repoRoot, outDir)}: ${readdirSync(outDir).length} files)`);
} finally {
  await harness.close();
}

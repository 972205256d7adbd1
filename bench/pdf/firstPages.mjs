// Scores the text-layer import on a folder of real PDFs against the truth.json beside them: per
// file and in total, title exact, title containing the main title, first author, all authors,
// each numbering field where printed, and values proposed that page 1 does not print.
//   node bench/pdf/firstPages.mjs [folder] [--text]   (default: the shared pdf-firstpages set;
//   --text also prints each file's page 1 as the import reads it)
import { resolve } from "node:path";
import { NUMBERING_FIELDS, firstPagesDir, loadTruthFolder, scoreFile } from "../../tests/browser/pdf/firstPageTruth.mjs";
import { generatedFiles, startHarness } from "../../tests/browser/pdf/harnessServer.mjs";

const args = process.argv.slice(2);
const showText = args.includes("--text");
const given = args.find((arg) => !arg.startsWith("--"));
const folder = resolve(given ?? firstPagesDir);
const files = loadTruthFolder(folder);
if (files.length === 0) {
  // Without the shared data beside the repository there is nothing to score; a folder asked for must exist.
  console.error(`no PDFs with a truth.json in ${folder}`);
  process.exit(given ? 1 : 0);
}
for (const [name, bytes] of files) generatedFiles.set(name, bytes);

const mark = (ok) => (ok ? "yes" : "no ");
const harness = await startHarness();
const totals = { titleExact: 0, titleContains: 0, firstAuthor: 0, allAuthors: 0, needsOcr: 0 };
const fieldTotals = Object.fromEntries(NUMBERING_FIELDS.map((field) => [field, { printed: 0, right: 0 }]));
const unprinted = [];
try {
  const { page, context } = await harness.openPage();
  for (const [name, , truth] of files) {
    const { value, error } = await page.evaluate((file) => window.pdfHarness.extract(`generated:${file}`), name);
    if (error) {
      console.log(`${name}: error ${error.name}: ${error.message}`);
      continue;
    }
    const score = scoreFile(value.candidates, truth);
    for (const key of ["titleExact", "titleContains", "firstAuthor", "allAuthors"]) totals[key] += score[key] ? 1 : 0;
    if (value.needsOcr) totals.needsOcr++;
    const fieldText = NUMBERING_FIELDS.map((field) => {
      const outcome = score.fields[field];
      if (outcome === "right" || outcome === "wrong" || outcome === "missing") fieldTotals[field].printed++;
      if (outcome === "right") fieldTotals[field].right++;
      // A wrong value is one that page 1 does not print, as much as a value where it prints none.
      if (outcome === "unprinted" || outcome === "wrong") unprinted.push(`${name} ${field}=${score.proposed[field]}`);
      return `${field} ${outcome}`;
    }).join(", ");
    console.log(`${name}${value.needsOcr ? " (needs OCR)" : ""}`);
    console.log(`  title exact ${mark(score.titleExact)}  contains ${mark(score.titleContains)}  first author ${mark(score.firstAuthor)}  all authors ${mark(score.allAuthors)}`);
    console.log(`  ${fieldText}`);
    console.log(`  title: ${score.proposed.title ?? "-"}`);
    console.log(`  authors: ${score.proposed.authors ?? "-"}`);
    if (showText) console.log(value.text.split("\n<<<PAGE_BREAK>>>\n")[0].replace(/^/gm, "    | "));
  }
  await context.close();
} finally {
  await harness.close();
}
const n = files.length;
console.log(`\ntotal over ${n} files:`);
console.log(`  title exact ${totals.titleExact}/${n}, title contains main title ${totals.titleContains}/${n}, first author ${totals.firstAuthor}/${n}, all authors ${totals.allAuthors}/${n}`);
console.log(`  where printed: ${NUMBERING_FIELDS.map((field) => `${field} ${fieldTotals[field].right}/${fieldTotals[field].printed}`).join(", ")}`);
console.log(`  proposed but not printed on page 1: ${unprinted.length}${unprinted.length ? ` (${unprinted.join("; ")})` : ""}`);
console.log(`  sent to OCR: ${totals.needsOcr}/${n}`);

// Importing PDFs made to hurt the reader, in headless Chromium, as a drop would: how long each
// import takes, how long the page's thread was held at a stretch meanwhile (the longest gap
// between turns of a message loop, and the longest task Chromium reports; it reports only those
// of 50 ms and more), and how the import ended.
//   node bench/pdf/hostile.mjs [file ...]   (default: the million-item pages and a 20-page paper)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { hostilePdfs } from "../../tests/browser/pdf/hostilePdfs.mjs";
import { generatedFiles, repoRoot, startHarness } from "../../tests/browser/pdf/harnessServer.mjs";

const names = process.argv.slice(2).length > 0 ? process.argv.slice(2) : ["million-items.pdf", "million-items-in-rows.pdf", "twenty-pages.pdf"];
for (const name of names) {
  const bytes = hostilePdfs[name]?.() ?? readFileSync(join(repoRoot, "tests/fixtures/pdf", name));
  generatedFiles.set(name, bytes);
}

const harness = await startHarness();
try {
  for (const name of names) {
    // A page of its own for each file, so no file's leftovers weigh on the next.
    const { page, context } = await harness.openPage();
    const outcome = await page.evaluate((file) => window.pdfHarness.importFiles([`generated:${file}`]), name);
    await context.close();
    const size = (generatedFiles.get(name).length / 1e6).toFixed(1);
    const ended = outcome.entries.length > 0 ? `entry "${outcome.entries[0].title}"` : "no entry";
    console.log(`${name} (${size} MB): import ${(outcome.ms / 1000).toFixed(1)} s, page held ${outcome.longestStallMs.toFixed(0)} ms at most, longest task ${outcome.longestTaskMs > 0 ? `${outcome.longestTaskMs.toFixed(0)} ms` : "none of 50 ms"}, ${ended}; toasts: ${outcome.toasts.join(" | ") || "-"}`);
  }
} finally {
  await harness.close();
}

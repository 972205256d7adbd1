// Compares what the import proposes for a PDF with what its first page prints (a truth.json beside
// the PDFs: title, subtitle, authors, journal, volume, issue, pages, year, doi; null = not printed).
// Used by the real-PDF browser checks and by the first-page scorer.
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { repoRoot } from "./harnessServer.mjs";

/** The shared test data beside the repository (a clean clone's sibling shared/ too), or as configured. */
export const firstPagesDir = resolve(process.env.SORVANE_TESTDATA_DIR ?? join(repoRoot, "../shared/testdata"), "pdf-firstpages");

export const NUMBERING_FIELDS = ["journal", "volume", "issue", "pages", "year", "doi"];

/** The PDFs of a folder with its truth.json, as [name, bytes, truth]; nothing when the folder is missing. */
export function loadTruthFolder(dir) {
  const truthPath = join(dir, "truth.json");
  if (!existsSync(truthPath)) return [];
  const truth = JSON.parse(readFileSync(truthPath, "utf8"));
  return readdirSync(dir)
    .filter((name) => name.toLowerCase().endsWith(".pdf") && truth[name])
    .sort()
    .map((name) => [name, readFileSync(join(dir, name)), truth[name]]);
}

const normal = (text) => (text ?? "").normalize("NFKC").replace(/\s/g, "");
const first = (candidates, field) => candidates[field]?.[0]?.value;

/** Per-file figures: booleans for the title and author checks, and the numbering fields' outcomes. */
export function scoreFile(candidates, truth) {
  const title = normal(first(candidates, "title"));
  const fullTitle = normal(truth.title) + normal(truth.subtitle);
  const authors = (first(candidates, "authors") ?? "").split("、").map(normal).filter(Boolean);
  const truthAuthors = truth.authors.map(normal);
  const fields = {};
  for (const field of NUMBERING_FIELDS) {
    const proposed = first(candidates, field);
    const printed = truth[field];
    if (printed === null || printed === undefined) fields[field] = proposed === undefined ? "none" : "unprinted";
    else if (proposed === undefined) fields[field] = "missing";
    else fields[field] = normal(proposed) === normal(printed) ? "right" : "wrong";
  }
  return {
    titleExact: title !== "" && title === fullTitle,
    titleContains: title !== "" && title.includes(normal(truth.title)),
    firstAuthor: authors.length > 0 && authors[0] === truthAuthors[0],
    allAuthors: authors.length === truthAuthors.length && authors.every((name, i) => name === truthAuthors[i]),
    fields,
    proposed: { title: first(candidates, "title"), authors: first(candidates, "authors"), ...Object.fromEntries(NUMBERING_FIELDS.map((f) => [f, first(candidates, f)])) },
  };
}

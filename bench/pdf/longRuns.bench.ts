// The field heuristics on page texts holding one long run of digits, letters or blanks: the time of
// extractCandidates for each run length and page (median of five runs).
import { extractCandidates } from "../../web/pdf/candidates";
import { joinPages } from "../../web/pdf/pageText";

const RUNS: Array<[string, (length: number) => string]> = [
  ["digits", (n) => "7".repeat(n)],
  ["letters", (n) => "a".repeat(n)],
  ["blanks", (n) => " ".repeat(n)],
  ["line breaks", (n) => "\n".repeat(n)],
];
const PAGES = ["人文学紀要 第12巻第3号 2019\n近代日本における出版文化の形成\n山田 太郎", "本文の一行目", "本文の二行目"];

function medianMs(work: () => void): number {
  const times = Array.from({ length: 5 }, () => {
    const start = performance.now();
    work();
    return performance.now() - start;
  });
  return times.sort((a, b) => a - b)[2];
}

for (const [name, make] of RUNS) {
  for (const length of [8_000, 100_000]) {
    const figures = PAGES.map((_, page) => {
      const text = joinPages(PAGES.map((pageText, i) => (i === page ? `${pageText}\n${make(length)}` : pageText)));
      return `page ${page + 1} ${medianMs(() => extractCandidates(text, "pdf")).toFixed(1)} ms`;
    });
    console.log(`${length.toLocaleString("en")} ${name}: ${figures.join(", ")}`);
  }
}

// Browser tests of PDF reading in headless Chromium: text-layer extraction of the fixtures, the
// library's own errors, and OCR of a scanned page with no network at all.
//   node tests/browser/pdf/run.mjs
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { NUMBERING_FIELDS, firstPagesDir, loadTruthFolder, scoreFile } from "./firstPageTruth.mjs";
import { generatedFiles, missingPaths, repoRoot, startHarness } from "./harnessServer.mjs";
import { encodedScans } from "../../fixtures/pdf/encodedScans.mjs";
import { hostilePdfs } from "./hostilePdfs.mjs";
import { humanitiesPdfs } from "./humanitiesPdfs.mjs";
import { robustnessPdfs } from "./robustnessPdfs.mjs";

const fixtures = join(repoRoot, "tests/fixtures/pdf");
let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

async function inPage(call, ...args) {
  const { page, context, requests } = await harness.openPage();
  try {
    const outcome = await page.evaluate(([name, rest]) => window.pdfHarness[name](...rest), [call, args]);
    return { ...outcome, requests };
  } finally {
    await context.close();
  }
}

const firstValues = (candidates) => Object.fromEntries(Object.entries(candidates).map(([field, list]) => [field, list[0].value]));

describe("text layer", () => {
  test("an article with volume, issue, subtitle, marked authors and page numbers", async () => {
    const { value, error } = await inPage("extract", "article-volume.pdf");
    assert.equal(error, undefined);
    assert.equal(value.pages, 3);
    assert.equal(value.needsOcr, false);
    assert.deepEqual(firstValues(value.candidates), {
      doi: "10.1234/jinbun.12.3_45",
      journal: "人文学紀要",
      volume: "12",
      issue: "3",
      year: "2019",
      title: "近代日本における出版文化の形成―明治期の地方書肆を中心に―",
      authors: "山田 太郎、鈴木 花子",
      pages: "45–47",
    });
    assert.equal(value.candidates.journal[0].confidence, "high");
    assert.equal(value.candidates.authors[0].evidence, "山田 太郎 * 鈴木 花子 **");
    assert.equal(value.text.split("\n<<<PAGE_BREAK>>>\n").length, 3);
  });

  test("an article with a running head and an issue with its year in brackets", async () => {
    const { value } = await inPage("extract", "article-running-head.pdf");
    assert.deepEqual(firstValues(value.candidates), {
      journal: "地域福祉論集",
      issue: "8",
      year: "2018",
      title: "高齢者の見守り活動と住民組織",
      authors: "佐藤 健一",
      pages: "101–102",
    });
    assert.equal(value.candidates.pages[0].evidence, "先頭ページ 101 とPDF全2ページから算出");
    assert.equal(value.needsOcr, false);
  });

  test("an article with an issue within the year and a printed page range", async () => {
    const { value } = await inPage("extract", "article-issue-year.pdf");
    assert.deepEqual(firstValues(value.candidates), {
      journal: "社会福祉学",
      issue: "1・2（通号105・106合併号）",
      year: "2020",
      title: "介護者の孤立に関する質的研究",
      // Printed with a space after the family name, which the name keeps.
      authors: "林 由紀子",
      pages: "12–30",
    });
    assert.equal(value.candidates.year[0].confidence, "low");
  });

  test("a garbled text layer and a page without text need OCR and propose nothing", async () => {
    for (const name of ["garbled.pdf", "scanned.pdf"]) {
      const { value } = await inPage("extract", name);
      assert.equal(value.needsOcr, true, name);
      assert.deepEqual(value.candidates, {}, name);
    }
  });

  test("files the library cannot open fail with its own errors", async () => {
    const expected = {
      "damaged.pdf": "InvalidPDFException",
      "not-a-pdf.pdf": "InvalidPDFException",
      "protected.pdf": "PasswordException",
    };
    for (const [name, errorName] of Object.entries(expected)) {
      const { value, error } = await inPage("extract", name);
      assert.equal(value, undefined, name);
      assert.equal(error.name, errorName, name);
      assert.notEqual(error.message, "", name);
    }
  });

  test("the hash is the SHA-256 of the file", async () => {
    const { value } = await inPage("hash", "article-volume.pdf");
    const expected = createHash("sha256").update(readFileSync(join(fixtures, "article-volume.pdf"))).digest("hex");
    assert.equal(value, expected);
  });
});

describe("first pages as they are laid out", () => {
  test("a bulletin article: header with quoted title, bracketed year and pages, dash subtitle, marked authors, two columns", async () => {
    const { value, error } = await inPage("extract", "bulletin-article.pdf");
    assert.equal(error, undefined);
    assert.equal(value.needsOcr, false);
    assert.deepEqual(firstValues(value.candidates), {
      journal: "人文科学研究紀要",
      volume: "12",
      issue: "2",
      year: "2019",
      pages: "45–67",
      title: "近世村落における水利慣行の変容―用水組合の帳簿を手がかりに―",
      authors: "田中 一郎、佐藤 美咲",
    });
    // The cited work's DOI in the reference list on page 2 is not the paper's own.
    assert.ok(value.text.includes("10.9999/cited.2015.3"));
  });

  test("a society-journal article: issue and date header, unmarked authors, affiliation, running page numbers", async () => {
    const { value, error } = await inPage("extract", "society-journal-article.pdf");
    assert.equal(error, undefined);
    assert.deepEqual(firstValues(value.candidates), {
      journal: "地域社会学研究",
      issue: "38",
      year: "2021",
      pages: "23–24",
      title: "地方都市の商店街と住民組織―再開発をめぐる合意形成―",
      authors: "山本 健太、中村 彩",
    });
  });

  /** Each generated first page gives the fields it prints, and no field it does not print. */
  async function assertPrintedFields(fixtures) {
    for (const [name, { bytes }] of Object.entries(fixtures)) generatedFiles.set(name, bytes);
    const { value } = await inPage("extractEach", Object.keys(fixtures).map((name) => `generated:${name}`));
    Object.entries(fixtures).forEach(([name, { fields }], i) => {
      assert.equal(value[i].error, undefined, name);
      const proposed = firstValues(value[i].value.candidates);
      assert.deepEqual(Object.fromEntries(Object.keys(fields).map((field) => [field, proposed[field]])), fields, name);
      const unprinted = Object.keys(proposed).filter((field) => !(field in fields));
      assert.deepEqual(unprinted, [], `${name}: fields that page 1 does not print`);
    });
  }

  test("humanities layouts: bulletin, society journal, repository cover sheet, vertical writing give their printed fields", async () => {
    await assertPrintedFields(await humanitiesPdfs());
  });

  test("report and proceedings headers, covers, thesis sheets, English papers and set-off titles give their printed fields", async () => {
    await assertPrintedFields(await robustnessPdfs());
  });

  const realFiles = loadTruthFolder(firstPagesDir);
  test(
    "real first pages: titles and first authors as printed, no field value that page 1 does not print",
    { skip: realFiles.length === 0 && `no PDFs with a truth.json in ${firstPagesDir}` },
    async () => {
      for (const [name, bytes] of realFiles) generatedFiles.set(name, bytes);
      const { value } = await inPage("extractEach", realFiles.map(([name]) => `generated:${name}`));
      const scores = value.map((outcome, i) => {
        assert.equal(outcome.error, undefined, realFiles[i][0]);
        return { name: realFiles[i][0], ...scoreFile(outcome.value.candidates, realFiles[i][2]) };
      });
      const failing = (key) => scores.filter((score) => !score[key]).map((score) => `${score.name}: ${score.proposed.title} / ${score.proposed.authors}`);
      assert.ok(scores.length - failing("titleExact").length >= scores.length - 1, `titles not exact: ${failing("titleExact").join("; ")}`);
      assert.ok(scores.length - failing("firstAuthor").length >= scores.length - 2, `first authors wrong: ${failing("firstAuthor").join("; ")}`);
      for (const field of NUMBERING_FIELDS) {
        const unprinted = scores.filter((score) => score.fields[field] === "unprinted" || score.fields[field] === "wrong");
        assert.deepEqual(unprinted.map((score) => `${score.name} ${score.proposed[field]}`), [], field);
      }
      assert.ok(value.every((outcome) => outcome.value.needsOcr === false), "a real text layer sent to OCR");
    },
  );
});

describe("hostile files", () => {
  before(() => {
    for (const [name, make] of Object.entries(hostilePdfs)) generatedFiles.set(name, make());
  });
  const LINE = "The regional archives of the prefecture hold account books, letters and printed notices.";

  test("every page of a 3,000-page document is read", async () => {
    const { value, error } = await inPage("extract", "generated:thousands-of-pages.pdf");
    assert.equal(error, undefined);
    assert.equal(value.pages, 3000);
    const pages = value.text.split("\n<<<PAGE_BREAK>>>\n");
    assert.equal(pages.length, 3000);
    assert.equal(pages[2999], "Page 3000 of a very long report on regional archives");
  });

  test("a broken cross-reference table is rebuilt and a page count that lies is corrected", async () => {
    for (const [name, pages] of [["broken-xref.pdf", 2], ["lying-page-count.pdf", 1]]) {
      const { value, error } = await inPage("extract", `generated:${name}`);
      assert.equal(error, undefined, name);
      assert.equal(value.pages, pages, name);
      assert.equal(value.text.split("\n<<<PAGE_BREAK>>>\n")[0], LINE, name);
    }
  });

  test("deep nesting and a cyclic page tree end with the library's error", async () => {
    for (const name of ["deeply-nested.pdf", "cyclic-page-tree.pdf"]) {
      const { value, error } = await inPage("extract", `generated:${name}`);
      assert.equal(value, undefined, name);
      assert.notEqual(error.message, "", name);
    }
  });

  test("text past a page's limit is cut there; past the document's limit it ends with our message, and the worker reads the next file", async () => {
    const { value } = await inPage("extractEach", ["generated:inflation-bomb.pdf", "generated:inflation-bomb-pages.pdf", "article-volume.pdf"]);
    const [bomb, pagesBomb, next] = value;
    assert.equal(bomb.value.pages, 1);
    assert.ok(bomb.value.text.startsWith(LINE), bomb.value.text.slice(0, 100));
    // 200,000 characters kept, with the spaces that join the items of the one line.
    assert.ok(bomb.value.text.length >= 200_000 && bomb.value.text.length < 205_000, String(bomb.value.text.length));
    assert.deepEqual(pagesBomb.error, { name: "PdfTextTooLargeError", message: "PDFのテキストが大きすぎるため読み込めません（2,000万文字まで）" });
    assert.equal(next.value.pages, 3);
  });

  test("a page of a million text items, scattered or in rows, is read up to its limit and imported as an entry", async () => {
    for (const name of ["million-items.pdf", "million-items-in-rows.pdf"]) {
      const { entries, toasts } = await inPage("importFiles", [`generated:${name}`]);
      assert.deepEqual(entries.map((entry) => entry.pdfName), [name], toasts.join(" | "));
      assert.ok(!toasts.some((toast) => toast.includes("読み込めませんでした")), toasts.join(" | "));
    }
  });

  test("a reader that cannot start ends the import with a Japanese toast, and the next read starts it anew", async () => {
    const { page, context } = await harness.openPage();
    try {
      missingPaths.add("/pdf/pdfTextWorker.ts");
      const failed = await page.evaluate(() => window.pdfHarness.importFiles(["article-volume.pdf"]));
      assert.deepEqual(failed.toasts, ["article-volume.pdfを読み込めませんでした（PDFの解析を終えられませんでした）"]);
      missingPaths.delete("/pdf/pdfTextWorker.ts");
      const { value, error } = await page.evaluate(() => window.pdfHarness.extract("article-volume.pdf"));
      assert.equal(error, undefined);
      assert.equal(value.pages, 3);
    } finally {
      missingPaths.delete("/pdf/pdfTextWorker.ts");
      await context.close();
    }
  });

  test("a file the library cannot open is told by its name, in Japanese, and makes no entry", async () => {
    const { entries, toasts } = await inPage("importFiles", [
      "damaged.pdf",
      "not-a-pdf.pdf",
      "generated:cyclic-page-tree.pdf",
      "generated:missing-root.pdf",
      "generated:deeply-nested.pdf",
      "protected.pdf",
    ]);
    assert.deepEqual(entries, []);
    assert.deepEqual(toasts, [
      "damaged.pdfを読み込めませんでした（PDFの構造が壊れています）",
      "not-a-pdf.pdfを読み込めませんでした（PDFの構造が壊れています）",
      "cyclic-page-tree.pdfを読み込めませんでした（PDFの構造が壊れています）",
      "missing-root.pdfを読み込めませんでした（PDFの構造が壊れています）",
      "deeply-nested.pdfを読み込めませんでした（PDFの構造が壊れています）",
      "protected.pdfを読み込めませんでした（パスワードで保護されています）",
    ]);
  });
});

describe("OCR", () => {
  test("the scanned page's title comes back among the title candidates, with no request off the machine", async () => {
    const { value, error, requests } = await inPage("ocr", "scanned.pdf");
    assert.equal(error, undefined);
    const { result, progress } = value;
    assert.equal(result.pages, 1);
    assert.equal(result.needsOcr, false);
    const titles = result.candidates.title.map((candidate) => candidate.value.replace(/\s/g, ""));
    assert.ok(
      titles.some((title) => title.includes("近代日本における出版文化の形成")),
      `title candidates: ${titles.join(" | ")}`,
    );
    assert.equal(result.candidates.title[0].evidence, "先頭ページの文字サイズ・位置・行構成から選択");
    const all = Object.values(result.candidates).flat();
    assert.ok(all.every((candidate) => candidate.source === "ocr" && candidate.confidence === "low"));
    assert.ok(progress.some((report) => report.startsWith("recognizing text")));
    const offOrigin = requests.filter((url) => !url.startsWith(harness.origin) && !url.startsWith("blob:") && !url.startsWith("data:"));
    assert.deepEqual(offOrigin, []);
    assert.ok(requests.some((url) => url.includes("/tesseract/lang/jpn.traineddata.gz")));
  });

  test("a scanned title on two lines comes first as one title", async () => {
    const { value, error } = await inPage("ocr", "scanned-two-line-title.pdf");
    assert.equal(error, undefined);
    const titles = value.result.candidates.title.map((candidate) => candidate.value.replace(/\s/g, ""));
    assert.equal(titles[0], "地方都市における商店街の再生と住民組織の役割", `title candidates: ${titles.join(" | ")}`);
    assert.ok(titles.includes("地方都市における商店街の再生と"), "the first line alone follows");
  });

  test("scans in CCITT Group 4, JBIG2 and JPEG 2000 give the title as the same page as a plain image", async () => {
    const titlesOf = async (name) => {
      const { value, error, requests } = await inPage("ocr", name);
      assert.equal(error, undefined, name);
      const titles = value.result.candidates.title?.map((candidate) => candidate.value.replace(/\s/g, "")) ?? [];
      return { titles, requests };
    };
    const plain = await titlesOf("scanned.pdf");
    const scans = await encodedScans(join(fixtures, "article-volume.pdf"), "scan");
    for (const [name, bytes] of scans) generatedFiles.set(name, bytes);
    const decoders = { "scan-g4.pdf": "jbig2.wasm", "scan-jbig2.pdf": "jbig2.wasm", "scan-jpx.pdf": "openjpeg.wasm" };
    for (const name of scans.keys()) {
      const { titles, requests } = await titlesOf(`generated:${name}`);
      assert.equal(titles[0], plain.titles[0], `${name}: ${titles.join(" | ")}`);
      assert.ok(requests.includes(`${harness.origin}/wasm/${decoders[name]}`), `${name} decoded with ${decoders[name]}`);
      const offOrigin = requests.filter((url) => !url.startsWith(harness.origin) && !url.startsWith("blob:") && !url.startsWith("data:"));
      assert.deepEqual(offOrigin, [], name);
    }
  });

  for (const [what, prefix] of [
    ["engine core", "/tesseract/core/"],
    ["language data", "/tesseract/lang/"],
    ["worker script", "/tesseract/worker.min.js"],
  ]) {
    test(`a run whose ${what} cannot be loaded ends with an error`, async () => {
      missingPaths.add(prefix);
      try {
        const started = Date.now();
        const { value, error } = await inPage("ocr", "scanned.pdf");
        assert.equal(value, undefined);
        assert.equal(error.message, "OCRエンジンを読み込めませんでした");
        assert.ok(Date.now() - started < 50_000, "ended before the load time-out");
      } finally {
        missingPaths.delete(prefix);
      }
    });
  }
});

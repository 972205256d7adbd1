// First pages of the humanities as their journals and repositories lay them out, made in memory
// by the test with the IPA fonts (Debian: fonts-ipafont-gothic, fonts-ipafont-mincho): a
// university bulletin article, a society-journal article with two columns, a repository's cover
// sheet before the paper, and a page of vertical writing.
import { A4, centred, drawRuns, newDocument } from "../../fixtures/pdf/pdfPages.mjs";

const LEFT = 60;

const PROSE = [
  "本稿は、近世の城下町における祭礼の運営を、町人の残した帳簿から読み解く。",
  "従来の研究は藩の触書に拠ってきたが、町の側の負担と工夫は見過ごされてきた。",
  "そこで三つの町の帳簿を突き合わせ、費用の集め方と役の割り振りをたどった。",
  "その結果、祭礼は町の自治を支える場であり、負担の調整が重ねられていた。",
];


/** Two columns of body text, line by line side by side. */
function twoColumns(top, count) {
  return Array.from({ length: count }, (_, i) => [
    [PROSE[i % PROSE.length].slice(0, 22), LEFT, top - i * 15, 9.5],
    [PROSE[(i + 1) % PROSE.length].slice(0, 22), LEFT + 245, top - i * 15, 9.5],
  ]).flat();
}

const save = (pdf) => pdf.save({ useObjectStreams: false }).then((bytes) => Buffer.from(bytes));

// A bulletin article: the bulletin's name in 『』 with volume, issue, year and pages as header,
// a title with a dash subtitle, the author with the affiliation in brackets, 要旨.
async function bulletinArticle() {
  const { pdf, fonts } = await newDocument();
  for (let n = 0; n < 2; n++) {
    const page = pdf.addPage(A4);
    if (n === 0) {
      drawRuns(page, fonts, [
        ["『北方大学人文学部紀要』第12巻第2号 (2019) pp.45-67", LEFT, 800, 8.5, "gothic"],
        centred(fonts, "近世城下町の祭礼と町人社会", 740, 20, "gothic"),
        centred(fonts, "―町の帳簿を手がかりに―", 712, 14, "gothic"),
        centred(fonts, "田中 一郎（北方大学人文学部）", 680, 11),
        ["要旨", LEFT, 645, 11, "gothic"],
        ...PROSE.map((line, i) => [line, LEFT, 625 - i * 16, 9.5]),
        ["キーワード：祭礼、城下町、町人", LEFT, 550, 9],
        ...twoColumns(520, 24),
      ]);
    } else drawRuns(page, fonts, twoColumns(780, 40));
    drawRuns(page, fonts, [[String(45 + n), A4[0] / 2, 40, 9]]);
  }
  return save(pdf);
}

// A society-journal article: the journal's name, issue and month as header on every page, the
// English title under the Japanese one, the author and affiliation, a two-column body.
async function societyArticle() {
  const { pdf, fonts } = await newDocument();
  for (let n = 0; n < 2; n++) {
    const page = pdf.addPage(A4);
    drawRuns(page, fonts, [["東洋思想研究 第38号 2021年3月", LEFT, 810, 8, "gothic"]]);
    if (n === 0) {
      drawRuns(page, fonts, [
        ["研究論文", LEFT, 782, 10, "gothic"],
        centred(fonts, "近代仏教における戒律観の再解釈", 745, 18, "gothic"),
        centred(fonts, "Reinterpreting the Precepts in Modern Japanese Buddhism", 720, 12, "gothic"),
        centred(fonts, "佐藤 健太", 690, 12),
        centred(fonts, "東洋思想大学大学院 文学研究科", 672, 9),
        ...twoColumns(630, 36),
      ]);
    } else drawRuns(page, fonts, twoColumns(780, 45));
    drawRuns(page, fonts, [[String(101 + n), A4[0] / 2, 40, 9]]);
  }
  return save(pdf);
}

// A repository's cover sheet: the repository's name in large type, then labelled lines; the
// paper follows from page 2 with its own header.
async function coverSheet() {
  const { pdf, fonts } = await newDocument();
  const cover = pdf.addPage(A4);
  const rows = [
    ["Title", "近世城下町の祭礼と町人社会 : 町の帳簿を手がかりに"],
    ["Author(s)", "田中, 一郎; 鈴木, 花子"],
    ["Citation", "北方大学人文学部紀要 (2019), 12(2): 45-67"],
    ["Issue Date", "2019-03-25"],
    ["URL", "http://hdl.handle.net/0000/12345"],
    ["Type", "Departmental Bulletin Paper"],
    ["Textversion", "publisher"],
  ];
  drawRuns(cover, fonts, [
    ["北方大学学術情報リポジトリ", LEFT, 780, 18, "gothic"],
    ...rows.flatMap(([label, value], i) => [
      [label, LEFT, 700 - i * 28, 10, "gothic"],
      [value, LEFT + 100, 700 - i * 28, 10],
    ]),
  ]);
  const paper = pdf.addPage(A4);
  drawRuns(paper, fonts, [
    ["『北方大学人文学部紀要』第12巻第2号 (2019) pp.45-67", LEFT, 800, 8.5, "gothic"],
    centred(fonts, "近世城下町の祭礼と町人社会", 740, 20, "gothic"),
    centred(fonts, "田中 一郎・鈴木 花子", 700, 11),
    ...twoColumns(640, 30),
  ]);
  return save(pdf);
}

// Vertical writing: the header set horizontally, then columns right to left, one character
// under another: the title in large type, the author low in the next column, then the body.
async function verticalPage() {
  const { pdf, fonts } = await newDocument();
  const page = pdf.addPage(A4);
  const column = (text, x, top, size, font = "mincho") =>
    Array.from(text).map((character, i) => [character, x, top - (i + 1) * size * 1.05, size, font]);
  const body = Array.from({ length: 20 }, (_, i) => column(PROSE[i % PROSE.length].slice(0, 34), 400 - i * 16, 700, 10.5)).flat();
  drawRuns(page, fonts, [
    ["『日本文学論叢』第5号 2020年3月", LEFT, 800, 9, "gothic"],
    ...column("源氏物語における季節の表現", 520, 740, 20, "gothic"),
    ...column("山田 花子", 470, 420, 12),
    ...body,
  ]);
  return save(pdf);
}

/** The fixtures by file name, with the fields each first page prints. */
export async function humanitiesPdfs() {
  return {
    "bulletin-with-bracketed-affiliation.pdf": {
      bytes: await bulletinArticle(),
      fields: {
        journal: "北方大学人文学部紀要",
        volume: "12",
        issue: "2",
        year: "2019",
        pages: "45–67",
        title: "近世城下町の祭礼と町人社会―町の帳簿を手がかりに―",
        authors: "田中 一郎",
      },
    },
    "society-journal-with-english-title.pdf": {
      bytes: await societyArticle(),
      fields: { journal: "東洋思想研究", issue: "38", year: "2021", title: "近代仏教における戒律観の再解釈", authors: "佐藤 健太", pages: "101–102" },
    },
    "repository-cover-sheet.pdf": {
      bytes: await coverSheet(),
      fields: {
        title: "近世城下町の祭礼と町人社会:町の帳簿を手がかりに",
        authors: "田中 一郎、鈴木 花子",
        journal: "北方大学人文学部紀要",
        volume: "12",
        issue: "2",
        pages: "45–67",
        year: "2019",
      },
    },
    "vertical-first-page.pdf": {
      bytes: await verticalPage(),
      fields: { journal: "日本文学論叢", issue: "5", year: "2020", title: "源氏物語における季節の表現", authors: "山田 花子" },
    },
  };
}

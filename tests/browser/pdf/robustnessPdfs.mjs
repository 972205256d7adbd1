// First pages in the shapes that papers nobody here has seen commonly have, made in memory by the
// test with the IPA fonts: report and proceedings headers, a discussion-paper cover, a thesis's
// summary sheet and cover, English papers by Japanese authors, society templates, titles set off
// by a box or rules. Every name, title and venue is made up.
import { rgb } from "pdf-lib";
import { A4, centred, drawRuns, newDocument } from "../../fixtures/pdf/pdfPages.mjs";

const LEFT = 60;
const RIGHT = A4[0] - 60;

const PROSE = [
  "本研究では、地域の記録資料を用いて人々の暮らしの変化を明らかにする。",
  "従来の調査は行政の統計に拠ってきたが、個人の記録は十分に使われていない。",
  "そこで三つの集落の日記と帳簿を整理し、出来事の時期と規模を比べた。",
  "その結果、暮らしの変化は道路の開通より早く始まっていたことが分かった。",
];
const ENGLISH_PROSE = [
  "This paper examines how regional records describe changes in daily life.",
  "Earlier studies relied on official statistics and left diaries unused.",
  "We compare the diaries and account books of three villages over time.",
  "The results show that the changes began before the new road was opened.",
];

const width = (fonts, text, size, font) => fonts[font].widthOfTextAtSize(text, size);
const rightAligned = (fonts, text, y, size, font = "mincho") => [text, RIGHT - width(fonts, text, size, font), y, size, font];

/** Runs set one after another on a line: each part is [text, size, rise?]; centred unless x is given. */
function inline(fonts, parts, y, x, font = "mincho") {
  const total = parts.reduce((sum, [text, size]) => sum + width(fonts, text, size, font), 0);
  let at = x ?? (A4[0] - total) / 2;
  return parts.map(([text, size, rise = 0]) => {
    const run = [text, at, y + rise, size, font];
    at += width(fonts, text, size, font);
    return run;
  });
}

/** Two columns of body text from top down, line by line side by side. */
function twoColumns(top, count, prose = PROSE, chars = 22) {
  return Array.from({ length: count }, (_, i) => [
    [prose[i % prose.length].slice(0, chars), LEFT, top - i * 14, 9.5],
    [prose[(i + 1) % prose.length].slice(0, chars), LEFT + 245, top - i * 14, 9.5],
  ]).flat();
}
const paragraph = (top, count, prose = PROSE, size = 10) => Array.from({ length: count }, (_, i) => [prose[i % prose.length], LEFT, top - i * (size * 1.6), size]);

const save = (pdf) => pdf.save({ useObjectStreams: false }).then((bytes) => Buffer.from(bytes));

/** A one-page document drawn by draw(page, fonts). */
async function onePage(draw) {
  const { pdf, fonts } = await newDocument();
  const page = pdf.addPage(A4);
  draw(page, fonts);
  return save(pdf);
}

const technicalReport = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["一般社団法人 電子通信情報学会", LEFT, 805, 8, "gothic"],
      ["THE INSTITUTE OF ELECTRONICS AND COMMUNICATION ENGINEERS", LEFT, 795, 6.5, "gothic"],
      rightAligned(fonts, "電通技報", 805, 8, "gothic"),
      rightAligned(fonts, "TECHNICAL REPORT OF EICE", 795, 6.5, "gothic"),
      centred(fonts, "方言音声の自動書き起こしにおける語彙適応", 745, 16, "gothic"),
      centred(fonts, "山田 太郎†  鈴木 花子††", 715, 11),
      centred(fonts, "† 北斗大学大学院情報科学研究科 〒060-0000 札幌市北区北 1 条", 697, 8.5),
      centred(fonts, "†† 南海通信株式会社 研究開発本部 〒530-0000 大阪市北区梅田 1-1", 685, 8.5),
      centred(fonts, "E-mail: †yamada@example.ac.jp, ††suzuki@example.co.jp", 673, 8.5),
      ["あらまし 方言の音声を書き起こす際に語彙の違いが誤りの主な原因となる。", LEFT + 20, 645, 9],
      ["キーワード 音声認識，方言，語彙適応", LEFT + 20, 630, 9],
      ...twoColumns(600, 36),
      ["—1—", A4[0] / 2 - 8, 40, 9],
    ]),
  );

const annualMeeting = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["言語情報学会 第30回年次大会 発表論文集 (2024年3月)", LEFT, 805, 8, "gothic"],
      centred(fonts, "語順の揺れを考慮した日本語文の難易度推定", 760, 15, "gothic"),
      ...inline(fonts, [["山田 太郎", 11], ["1", 6.5, 4], ["  鈴木 花子", 11], ["2", 6.5, 4]], 735),
      ...inline(fonts, [["1", 6.5, 3], ["北斗大学 人文学部  ", 9], ["2", 6.5, 3], ["南海工業株式会社", 9]], 720),
      centred(fonts, "{yamada, suzuki}@example.jp", 707, 9),
      ["1 はじめに", LEFT, 680, 11, "gothic"],
      ...twoColumns(662, 40),
    ]),
  );

const discussionPaper = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      rightAligned(fonts, "Discussion Paper Series No. 2023-05", 790, 10),
      centred(fonts, "Hokuto University Faculty of Economics", 760, 11),
      centred(fonts, "Household Savings and Regional Banks", 620, 20),
      centred(fonts, "in Postwar Rural Japan", 594, 20),
      centred(fonts, "Taro Yamada and Hanako Suzuki", 540, 13),
      centred(fonts, "March 2023", 515, 11),
      ...paragraph(300, 4, ENGLISH_PROSE, 9),
    ]),
  );

const graduationAbstract = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "2023年度 卒業論文要旨", 790, 12, "gothic"),
      centred(fonts, "地方鉄道の廃線跡を活かした観光振興の可能性", 755, 15, "gothic"),
      ["学籍番号 20L1234", 330, 720, 10.5],
      ["氏名 山田 太郎", 330, 704, 10.5],
      ["指導教員 鈴木 花子 教授", 330, 688, 10.5],
      ["1. 研究の背景と目的", LEFT, 655, 11, "gothic"],
      ...paragraph(635, 20),
    ]),
  );

const thesisCover = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "修士論文", 700, 24, "gothic"),
      ["題目", 120, 590, 12, "gothic"],
      ["近代港湾都市における移民社会の形成と", 180, 590, 16, "gothic"],
      ["同郷団体の役割", 180, 568, 16, "gothic"],
      ["提出年月日", 120, 400, 12, "gothic"],
      ["2024年1月31日", 220, 400, 12],
      ["北斗大学大学院 人文科学研究科 歴史学専攻", 120, 370, 12],
      ["氏名", 120, 340, 12, "gothic"],
      ["山田 太郎", 220, 340, 12],
      ["指導教員", 120, 315, 12, "gothic"],
      ["鈴木 一郎 教授", 220, 315, 12],
    ]),
  );

const englishSuperscripts = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "Dialect Identification from Short Utterances", 760, 17),
      ...inline(fonts, [["Taro Yamada", 11], ["1", 7, 4], [", Hanako Suzuki", 11], ["2", 7, 4], [", Ichiro Tanaka", 11], ["1", 7, 4]], 730),
      ...inline(fonts, [["1", 7, 3], ["Graduate School of Informatics, Hokuto University", 9]], 713),
      ...inline(fonts, [["2", 7, 3], ["Nankai Institute of Technology", 9]], 701),
      centred(fonts, "yamada@example.ac.jp", 689, 9),
      ["Abstract", LEFT, 660, 11],
      ...paragraph(642, 4, ENGLISH_PROSE, 9.5),
      ["1 Introduction", LEFT, 570, 11],
      ...paragraph(552, 20, ENGLISH_PROSE, 9.5),
      ["Journal of the Northern Society for Regional Studies Vol.12 No.3 (2020) pp.101-115", LEFT, 50, 8],
    ]),
  );

const wrappedEnglishTitle = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["Journal of Regional Information Studies, Vol. 7, No. 2, pp. 15-28, 2022", LEFT, 805, 8],
      ["A Comparative Study of Village Diaries and Account Books", LEFT, 760, 16],
      ["as Sources of Everyday History", LEFT, 740, 16],
      ["Kenji Sato and Yuki Ito", LEFT, 708, 11],
      ["Department of History, Hokuto University", LEFT, 693, 9],
      ["Abstract", LEFT, 665, 10],
      ...paragraph(648, 24, ENGLISH_PROSE, 9.5),
    ]),
  );

const bilingualTitles = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "山村における共有林の管理と世代交代", 760, 17, "gothic"),
      centred(fonts, "山田 太郎・鈴木 花子", 730, 11),
      centred(fonts, "Management of Common Forests and Generational Change in Mountain Villages", 700, 10.5),
      centred(fonts, "Taro YAMADA and Hanako SUZUKI", 684, 9.5),
      ...twoColumns(640, 40),
    ]),
  );

const societyTemplate = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["地域環境学会誌 第15巻 第2号 pp. 33-48 (2023)", LEFT, 805, 8, "gothic"],
      ["原著論文", LEFT, 775, 10.5, "gothic"],
      centred(fonts, "湖沼の水質と周辺農地の土地利用の関係", 745, 16, "gothic"),
      centred(fonts, "山田 太郎 1)・鈴木 花子 2)", 715, 11),
      centred(fonts, "1) 北斗大学 環境科学研究科  2) 南海県環境研究所", 699, 8.5),
      centred(fonts, "(2023年4月10日受付，2023年9月1日受理)", 684, 8.5),
      ["要旨", LEFT, 655, 10, "gothic"],
      ...paragraph(638, 4, PROSE, 9),
      ...twoColumns(560, 34),
      ["― 33 ―", A4[0] / 2 - 14, 40, 9],
    ]),
  );

const smallRunningHead = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      rightAligned(fonts, "民俗文化研究 第8巻第3号", 812, 7.5),
      centred(fonts, "祭囃子の伝承と",  740, 22, "gothic"),
      centred(fonts, "地域の子ども会", 712, 22, "gothic"),
      rightAligned(fonts, "中村 一郎", 670, 12),
      ...paragraph(630, 28),
    ]),
  );

const boxedTitle = () =>
  onePage((page, fonts) => {
    page.drawRectangle({ x: LEFT, y: 690, width: RIGHT - LEFT, height: 70, borderColor: rgb(0, 0, 0), borderWidth: 1 });
    page.drawLine({ start: { x: LEFT, y: 800 }, end: { x: RIGHT, y: 800 }, thickness: 0.8 });
    drawRuns(page, fonts, [
      ["北斗歴史学論集 第21号 2020年", LEFT, 808, 8, "gothic"],
      centred(fonts, "幕末の藩校における蘭学教育", 730, 18, "gothic"),
      centred(fonts, "―蔵書目録の分析から―", 705, 12, "gothic"),
      rightAligned(fonts, "鈴木 次郎", 660, 11),
      ...paragraph(620, 28),
    ]);
  });

const titleBetweenRules = () =>
  onePage((page, fonts) => {
    page.drawLine({ start: { x: LEFT, y: 770 }, end: { x: RIGHT, y: 770 }, thickness: 1.5 });
    page.drawLine({ start: { x: LEFT, y: 715 }, end: { x: RIGHT, y: 715 }, thickness: 1.5 });
    drawRuns(page, fonts, [
      centred(fonts, "研究ノート", 785, 10, "gothic"),
      centred(fonts, "戦後開拓地における共同作業の記録", 737, 18, "gothic"),
      centred(fonts, "佐藤 三郎", 690, 12),
      centred(fonts, "（北斗大学文学部）", 674, 9.5),
      ...paragraph(630, 28),
    ]);
  });

const severalInitials = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "Seasonal Labour Migration in Coastal Fishing Towns", 760, 16),
      centred(fonts, "A. B. C. Rahman, D. E. Smith and K. Tanaka", 730, 11),
      centred(fonts, "Institute of Maritime Studies, Nankai University", 714, 9),
      ["Abstract", LEFT, 680, 10],
      ...paragraph(662, 24, ENGLISH_PROSE, 9.5),
    ]),
  );

const affiliationBeforeNames = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["第12回 高専地域連携フォーラム 講演予稿集", LEFT, 805, 8, "gothic"],
      centred(fonts, "小型無人搬送車による農業用ハウス内の自律走行", 750, 15, "gothic"),
      rightAligned(fonts, "北斗工業高等専門学校 山田太郎, 鈴木花子", 722, 10.5),
      ["1. 緒言", LEFT, 690, 11, "gothic"],
      ...paragraph(670, 24),
    ]),
  );

const studentPoster = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["情報通信学会第86回全国大会", LEFT, 805, 8, "gothic"],
      ["5ZB-03", LEFT, 760, 13, "gothic"],
      centred(fonts, "観光案内の対話における質問意図の推定", 760, 15, "gothic"),
      centred(fonts, "山田 太郎†  鈴木 花子‡", 735, 11),
      centred(fonts, "†北斗大学 情報学部  ‡南海大学 工学部", 720, 9),
      ["1. はじめに", LEFT, 690, 11, "gothic"],
      ...twoColumns(670, 40),
    ]),
  );

// A title whose words read as names ("… Records and Village Finance"), set in the largest type.
const namesLikeTitle = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "Festival Records and Village Finance", 760, 16),
      centred(fonts, "Taro Yamada, Jun-ichi Sato, and Ichiro Tanaka", 732, 11),
      centred(fonts, "Hokuto University", 716, 9),
      ["Abstract", LEFT, 680, 10],
      ...paragraph(662, 24, ENGLISH_PROSE, 9.5),
    ]),
  );

const waveDashSubtitle = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["北斗地域福祉研究 第9号 2022年3月", LEFT, 805, 8, "gothic"],
      centred(fonts, "過疎地域における見守り活動の担い手", 755, 17, "gothic"),
      centred(fonts, "～住民への聞き取りから～", 730, 13, "gothic"),
      centred(fonts, "山田太郎・鈴木花子・田中一郎", 700, 11),
      ["要旨", LEFT, 665, 10, "gothic"],
      ...paragraph(648, 26),
    ]),
  );

const authorsInColumns = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "Measuring Lexical Change in Regional Newspapers", 770, 15),
      ["Taro Yamada", 150, 740, 11],
      ["Hanako Suzuki", 350, 740, 11],
      ["Hokuto University", 150, 726, 9.5],
      ["Nankai University", 350, 726, 9.5],
      ["yamada@example.ac.jp", 150, 713, 9],
      ["suzuki@example.ac.jp", 350, 713, 9],
      ["Abstract", LEFT + 60, 680, 11],
      ...twoColumns(660, 40, ENGLISH_PROSE, 36),
    ]),
  );

const doiFooter = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      ["資料", LEFT, 790, 10.5, "gothic"],
      centred(fonts, "明治期の小学校日誌にみる学校行事", 750, 17, "gothic"),
      centred(fonts, "高橋 二郎", 718, 11),
      centred(fonts, "北斗教育史研究所", 703, 9),
      ...paragraph(660, 30),
      ["北斗教育史学 第4巻第1号 2021年 pp.1-12", LEFT, 60, 8],
      ["DOI: 10.9999/hokuto.4.1_1", LEFT, 48, 8],
    ]),
  );

const wrappedTitleAndTranslation = () =>
  onePage((page, fonts) =>
    drawRuns(page, fonts, [
      centred(fonts, "戦間期の地方新聞における農村青年団の", 760, 17, "gothic"),
      centred(fonts, "活動報道とその変化", 736, 17, "gothic"),
      centred(fonts, "Reports on Rural Youth Associations in Local Newspapers", 708, 11),
      centred(fonts, "of the Interwar Period and Their Changes", 694, 11),
      centred(fonts, "山田 太郎（北斗大学大学院）・鈴木 花子（北斗大学）", 664, 10.5),
      ["要旨", LEFT, 630, 10, "gothic"],
      ...paragraph(612, 26),
    ]),
  );

/** The fixtures by file name, with the fields each first page prints. */
export async function robustnessPdfs() {
  const cases = {
    "technical-report-header.pdf": [technicalReport, { title: "方言音声の自動書き起こしにおける語彙適応", authors: "山田 太郎、鈴木 花子" }],
    "annual-meeting-proceedings.pdf": [
      annualMeeting,
      { journal: "言語情報学会第30回年次大会発表論文集", year: "2024", title: "語順の揺れを考慮した日本語文の難易度推定", authors: "山田 太郎、鈴木 花子" },
    ],
    "discussion-paper-cover.pdf": [
      discussionPaper,
      { year: "2023", title: "Household Savings and Regional Banks in Postwar Rural Japan", authors: "Taro Yamada、Hanako Suzuki" },
    ],
    "graduation-thesis-abstract.pdf": [graduationAbstract, { year: "2023", title: "地方鉄道の廃線跡を活かした観光振興の可能性", authors: "山田 太郎" }],
    "thesis-cover.pdf": [thesisCover, { year: "2024", title: "近代港湾都市における移民社会の形成と同郷団体の役割", authors: "山田 太郎" }],
    "english-superscript-affiliations.pdf": [
      englishSuperscripts,
      {
        journal: "Journal of the Northern Society for Regional Studies",
        volume: "12",
        issue: "3",
        pages: "101–115",
        year: "2020",
        title: "Dialect Identification from Short Utterances",
        authors: "Taro Yamada、Hanako Suzuki、Ichiro Tanaka",
      },
    ],
    "wrapped-english-title.pdf": [
      wrappedEnglishTitle,
      {
        journal: "Journal of Regional Information Studies",
        volume: "7",
        issue: "2",
        pages: "15–28",
        year: "2022",
        title: "A Comparative Study of Village Diaries and Account Books as Sources of Everyday History",
        authors: "Kenji Sato、Yuki Ito",
      },
    ],
    "japanese-and-english-titles.pdf": [bilingualTitles, { title: "山村における共有林の管理と世代交代", authors: "山田 太郎、鈴木 花子" }],
    "society-template-received-accepted.pdf": [
      societyTemplate,
      { journal: "地域環境学会誌", volume: "15", issue: "2", pages: "33–48", year: "2023", title: "湖沼の水質と周辺農地の土地利用の関係", authors: "山田 太郎、鈴木 花子" },
    ],
    "small-running-head.pdf": [smallRunningHead, { journal: "民俗文化研究", volume: "8", issue: "3", title: "祭囃子の伝承と地域の子ども会", authors: "中村 一郎" }],
    "boxed-title.pdf": [boxedTitle, { journal: "北斗歴史学論集", issue: "21", year: "2020", title: "幕末の藩校における蘭学教育―蔵書目録の分析から―", authors: "鈴木 次郎" }],
    "title-between-rules.pdf": [titleBetweenRules, { title: "戦後開拓地における共同作業の記録", authors: "佐藤 三郎" }],
    "several-initials.pdf": [severalInitials, { title: "Seasonal Labour Migration in Coastal Fishing Towns", authors: "A. B. C. Rahman、D. E. Smith、K. Tanaka" }],
    "affiliation-before-names.pdf": [
      affiliationBeforeNames,
      { journal: "第12回高専地域連携フォーラム講演予稿集", title: "小型無人搬送車による農業用ハウス内の自律走行", authors: "山田 太郎、鈴木 花子" },
    ],
    "student-poster-number.pdf": [
      studentPoster,
      { journal: "情報通信学会第86回全国大会", title: "観光案内の対話における質問意図の推定", authors: "山田 太郎、鈴木 花子" },
    ],
    "names-like-title.pdf": [namesLikeTitle, { title: "Festival Records and Village Finance", authors: "Taro Yamada、Jun-ichi Sato、Ichiro Tanaka" }],
    "wave-dash-subtitle.pdf": [
      waveDashSubtitle,
      { journal: "北斗地域福祉研究", issue: "9", year: "2022", title: "過疎地域における見守り活動の担い手～住民への聞き取りから～", authors: "山田 太郎、鈴木 花子、田中 一郎" },
    ],
    "authors-in-columns.pdf": [authorsInColumns, { title: "Measuring Lexical Change in Regional Newspapers", authors: "Taro Yamada、Hanako Suzuki" }],
    "doi-footer.pdf": [
      doiFooter,
      { journal: "北斗教育史学", volume: "4", issue: "1", year: "2021", pages: "1–12", doi: "10.9999/hokuto.4.1_1", title: "明治期の小学校日誌にみる学校行事", authors: "高橋 二郎" },
    ],
    "wrapped-title-and-translation.pdf": [
      wrappedTitleAndTranslation,
      { title: "戦間期の地方新聞における農村青年団の活動報道とその変化", authors: "山田 太郎、鈴木 花子" },
    ],
  };
  const entries = await Promise.all(Object.entries(cases).map(async ([name, [make, fields]]) => [name, { bytes: await make(), fields }]));
  return Object.fromEntries(entries);
}

// Kinds of line on a first page, as the title, author and field rules tell them apart: headings
// and labels, affiliations, dates, form labels and the like.
import { KANA_KANJI } from "./lineRules";

export const ABSTRACT_HEADING = /^(?:要\s*旨|抄\s*録|Abstract|(?:概\s*要|あらまし)(?=\s|[：:]|$))\s*[：:]?/i;
// Form labels of theses and reports: the line names a supervisor, a student number or a date.
export const FORM_LABEL =
  /^(?:指導教員|指導教官|主査|副査|所属|氏\s*名|著\s*者|学籍番号|学生番号|連絡先|提出日|提出先|発表日|Supervisor|Advisor|Contact)/i;
// An affiliation line has a word ending in an institution's name (東京大学 文学部, 山崎研究室所属).
export const AFFILIATION =
  /(?:大学|学部|研究科|学科|学群|学類|専攻|研究所|研究室|大学院|センター|機構|所属|高等専門学校|高専)(?:\s|$)|株式会社|Universit|Institute|Department|Laborator|College|School of/i;
// A date, also a template's placeholder one (20xx 年 x 月).
export const DATE = /\d\s*月\s*\S{1,2}\s*日|(?:19|20)\d{2}\s*年度|(?:19|20)[\dxX]{2}\s*年\s*[\dxX]{1,2}\s*月/;
export const STARTS_WITH_DASH = /^[―—–－-]/;
export const LATIN_ONLY = /^[^ぁ-んァ-ヶ一-龠]*[A-Za-z]{2}[^ぁ-んァ-ヶ一-龠]*$/;
export const ENDS_WITH_SENTENCE_END = /[。．.!?！？]$/;

// A section word labels the paper's kind when it stands alone or before a space, colon or bracket
// (研究ノート 地域福祉); at the head of a longer word it is part of the title (論文タイトル).
export const SECTION_WORD_ALONE = String.raw`(?:特\s*集|論\s*文|研究ノート|原著|総説|資料)(?=\s|$|[：:（(【［\[])`;
export const TITLE_SECTION_WORD = new RegExp(String.raw`^(?:${SECTION_WORD_ALONE}|目\s*次|はじめに|キーワード\s*[：:]|key\s*words?\s*[：:])`, "i");

// A line set with a space after every character (論 文 の 書 き 方) opens with no section word or label.
const SPACED_OUT = /^(?:\S\s+){3}/;

/** A line opening with a section word, a contents or keyword heading: no title. */
export function opensWithSectionWord(line: string): boolean {
  return !SPACED_OUT.test(line) && TITLE_SECTION_WORD.test(line);
}

// What kind of text a paper is, standing alone above its title: "Article", 原著, 研究ノート.
const KIND_LABEL =
  /^(?:(?:Original|Research|Review|Regular|Short|Invited|Technical|Full)?\s*(?:Article|Paper|Note|Report|Communication|Letter)|Review|Case Study|論\s*文|原\s*著(?:論文)?|総\s*説|研究ノート|研究論文|資\s*料|報\s*告|短\s*報|特\s*集|寄\s*稿|解\s*説|書\s*評|展\s*望|招待論文|依頼論文|事例研究|実践報告|調査報告|研究報告|研究資料|(?:Master'?s|Bachelor'?s|Doctoral|Ph\.?\s?D\.?|Graduation)\s+(?:Thesis|Dissertation))$/i;
// The kind of a thesis or its summary sheet (2025 年度 卒業論文, 卒業論文概要書).
const THESIS_KIND =
  /^(?:(?:令和|平成|昭和)?\s*\d{1,4}\s*年度\s*)?(?:卒\s*業|修\s*士|博\s*士|学\s*位)\s*(?:論\s*文|研\s*究)(?:\s*(?:概\s*要\s*書?|要\s*旨|梗\s*概))?$/;
// A lecture or poster number of a meeting (2B05, 1I4-GS-7-02, P-12): capitals and digits only.
export const LECTURE_NUMBER = /^(?=[A-Z0-9-]*\d)(?=[A-Z0-9-]*[A-Z])[A-Z0-9]{1,6}(?:-[A-Z0-9]{1,6}){0,4}$/;
// The field labels some templates print above the values (AUTHORS, AFFILIATIONS, PUBLISHED).
const FIELD_LABELS = /^(?:(?:AUTHORS?|AFFILIATIONS?|PUBLISHED|KEYWORDS?|ABSTRACT|DOI|CITATION)\s*)+$/;
const CONFIDENTIAL = /^(?:CONFIDENTIAL|DO NOT DISTRIBUTE|DRAFT|PREPRINT|UNDER REVIEW)\b/i;

// A numbered section heading or a caption (1. はじめに, 2.1 方法, 第 3 章, 図 2); a number that
// counts something (2 年かけた…) opens a title.
const COUNTER = String.raw`(?:年|か月|ヶ月|カ月|回|人|つ|世紀|歳|代|種類|点|週間|時間|倍|冊|件)`;
export const SECTION_OR_CAPTION = new RegExp(
  String.raw`^(?:第\s*\d+\s*[章節部]|\d{1,2}(?:[.．]\d{1,2})*[.．]?\s*(?!\d|\s*${COUNTER})(?=\S)|(?:表|図|Table|Fig(?:ure)?\.?)\s*\d)`,
  "i",
);

const BRACKETED_LABEL = /^[［\[【〈<《(（]\s*(.{1,20}?)\s*[］\]】〉>》)）]$/;

/** A label standing on its own: the paper's kind, a thesis's kind, a lecture number, a field label or a draft notice. */
export function isLabelLine(line: string): boolean {
  const text = line.trim().replace(BRACKETED_LABEL, "$1");
  return KIND_LABEL.test(text) || THESIS_KIND.test(text) || LECTURE_NUMBER.test(text) || FIELD_LABELS.test(text) || CONFIDENTIAL.test(text);
}

// A label at the head of a title line: a lecture number, or the kind in brackets ［論文］ or before a space.
const KIND_WORD = String.raw`(?:Article|(?:原\s*著|総\s*説|研\s*究|招\s*待|依\s*頼)?\s*論\s*文|原\s*著|総\s*説|研究ノート|資\s*料|報\s*告|短\s*報|特\s*集)`;
// At the head of a title only a number of a lecture's shape is taken off (2B05, 5ZB-03,
// 1I4-GS-7-02, P-12), so that a name such as GPT-4 opening a title stays.
const LEADING_LECTURE_NUMBER = String.raw`(?:\d[A-Z]{1,3}-?\d{1,3}(?:-[A-Z0-9]{1,6}){0,4}|[A-Z]{1,2}\d?-\d{1,3})`;
const LEADING_LABEL = new RegExp(
  String.raw`^(?:[［\[【〈<《(（]\s*${KIND_WORD}\s*[］\]】〉>》)）]|${LEADING_LECTURE_NUMBER}(?=\s)|${KIND_WORD}(?=\s))\s*`,
);


/** The title line without a label printed at its head. */
export function withoutLeadingLabel(line: string): string {
  if (SPACED_OUT.test(line)) return line;
  const stripped = line.replace(LEADING_LABEL, "");
  return stripped !== line && (KANA_KANJI.test(stripped) || /[A-Za-z]{4}/.test(stripped)) ? stripped : line;
}

// Labelled fields of a form-like first page: a repository's cover sheet (Title, Author(s),
// Citation, Issue Date, URL or their Japanese forms) or a thesis summary sheet (題目, 氏名).
// A label stands in its own cell with the value in the next, or at the head of the value's cell.
import type { CandidateField } from "../store/types";
import { authorNames } from "./authorLine";
import { parseCitation } from "./citationLine";
import { AFFILIATION, DATE, FORM_LABEL } from "./lineKinds";
import { cleanTitle } from "./lineRules";
import type { LaidLine } from "./pageLayout";
import { inOneType, joinTitleLines } from "./titleBlock";

export type FormField = "title" | "authors" | "citation" | "date" | "url";

const LABELS: Array<[FormField, string]> = [
  ["title", String.raw`Title|タイトル|(?:研\s*究|論\s*文)?\s*題\s*目|論\s*題|表\s*題|題\s*名|標\s*題`],
  ["authors", String.raw`Author\(?s?\)?|Creators?|著\s*者(?:\s*名)?|氏\s*名|執\s*筆\s*者`],
  ["citation", String.raw`Citation|Journal|引\s*用|出\s*典|掲載誌(?:名)?|書誌(?:情報|事項)?|収録誌`],
  ["date", String.raw`Issue\s*Date|Date\s*of\s*Issue|発行日|発行年(?:月日)?|出版(?:年月)?日|刊行(?:年月)?日`],
  ["url", String.raw`URL|URI|Handle|Permalink`],
];
const LABEL_PATTERNS = LABELS.map(([field, label]) => ({
  field,
  alone: new RegExp(String.raw`^(?:${label})\s*[：:]?$`, "i"),
  leading: new RegExp(String.raw`^(?:${label})\s*[：:]\s*(\S.*)$|^(?:${label})\s+(\S.*)$`, "i"),
}));
const MIN_FIELDS = 2;

function labelOf(cell: string): FormField | undefined {
  return LABEL_PATTERNS.find(({ alone }) => alone.test(cell))?.field;
}

function leadingLabel(cell: string): [FormField, string] | undefined {
  for (const { field, leading } of LABEL_PATTERNS) {
    const m = leading.exec(cell);
    if (m) return [field, (m[1] ?? m[2]).trim()];
  }
  return undefined;
}

export type LineBox = Pick<LaidLine, "size" | "top" | "bottom">;

/** A wrapped value's next line stands closer under it than this many type sizes; a form's rows stand further apart. */
const LINE_GAP = 0.8;

/**
 * Whether a line of one cell, in the value's type close under it, carries a value on: no label
 * of this form or another (指導教員), no affiliation, no date.
 */
function continues(value: LineBox | undefined, next: LineBox | undefined, cells: string[]): boolean {
  if (!value || !next || cells.length !== 1 || labelOf(cells[0]) || leadingLabel(cells[0])) return false;
  if (FORM_LABEL.test(cells[0]) || AFFILIATION.test(cells[0]) || DATE.test(cells[0])) return false;
  return inOneType(value, next) && next.top > value.top && next.top - value.bottom <= LINE_GAP * value.size;
}

/**
 * The labelled values of the page's lines (each given as its cells), first of each field; nothing
 * unless at least two fields are labelled, as on a form, so that a title line opening with such a
 * word is never taken for a label. Where the lines' boxes are known, a value that ends its line
 * and wraps takes its next lines.
 */
export function formFields(cellsOfLines: string[][], boxes?: LineBox[]): Partial<Record<FormField, string>> {
  const fields: Partial<Record<FormField, string>> = {};
  let wrapping: FormField | undefined;
  cellsOfLines.forEach((cells, k) => {
    if (wrapping && continues(boxes?.[k - 1], boxes?.[k], cells)) {
      fields[wrapping] = joinTitleLines([fields[wrapping]!, cells[0]]);
      return;
    }
    wrapping = undefined;
    for (let i = 0; i < cells.length; i++) {
      const alone = labelOf(cells[i]);
      const pair: [FormField, string] | undefined =
        alone && i + 1 < cells.length && !labelOf(cells[i + 1]) ? [alone, cells[++i]] : alone ? undefined : leadingLabel(cells[i]);
      if (pair && fields[pair[0]] === undefined && pair[1] !== "") {
        fields[pair[0]] = pair[1];
        wrapping = i === cells.length - 1 ? pair[0] : undefined;
      }
    }
  });
  return Object.keys(fields).length >= MIN_FIELDS ? fields : {};
}

// Repositories list names as "Family, Given" parted by semicolons; forms print them as on a title page.
const NAME_LIST = /\s*[;；／]\s*/;
const FAMILY_COMMA_GIVEN = /^([^,，]+)[,，]\s*([^,，]+)$/;

/** The names of a labelled author value, each "family given". */
export function formAuthors(value: string): string[] {
  return value.split(NAME_LIST).flatMap((part) => {
    const pair = FAMILY_COMMA_GIVEN.exec(part.trim());
    if (pair && !/\s/.test(pair[1].trim())) return [`${pair[1].trim()} ${pair[2].trim()}`];
    return authorNames(part) ?? (part.trim() === "" ? [] : [part.trim()]);
  });
}

/** The field values a form's labelled lines give, in the order they are proposed: [field, value, the text read]. */
export function formFieldValues(cellsOfLines: string[][], boxes?: LineBox[]): Array<[CandidateField, string, string]> {
  const form = formFields(cellsOfLines, boxes);
  const values: Array<[CandidateField, string, string]> = [];
  if (form.title) values.push(["title", cleanTitle(form.title), form.title]);
  if (form.authors) values.push(["authors", formAuthors(form.authors).join("、"), form.authors]);
  if (form.citation) {
    const citation = parseCitation(form.citation);
    for (const field of ["journal", "volume", "issue", "pages", "year"] as const) {
      const value = citation[field];
      if (value !== undefined) values.push([field, value, form.citation]);
    }
  }
  const dated = form.date && /(?<!\d)((?:19|20)\d{2})(?!\d)/.exec(form.date);
  if (dated) values.push(["year", dated[1], form.date!]);
  return values;
}

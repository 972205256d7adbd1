const QUOTED_TITLE = /[『「]\s*([^』」]{2,50}?)\s*[』」]/;
const LEADING_SECTION_WORD = /^\s*(?:特\s*集|論\s*文|研究ノート|原著|総説|資料)\s*/i;
// A meeting's date in brackets (2024年3月) and the comma before the numbering follow the name.
const TRAILING_DATE_OR_COMMA = /(?:\s*[（(]\s*(?:19|20)\d{2}\s*年(?:\s*\d{1,2}\s*月)?(?:\s*\d{1,2}\s*日)?\s*[）)]|\s*[,，、;；])+$/;
const SPACE_BETWEEN_NAME_CHARS = /(?<=[ぁ-んァ-ヶ一-龠々〆ヵヶ])\s+(?=[ぁ-んァ-ヶ一-龠々〆ヵヶ])/g;

/** The journal name in the text that stands before a numbering pattern. */
export function cleanJournalName(text: string): string {
  const quoted = QUOTED_TITLE.exec(text);
  return (quoted ? quoted[1] : text)
    .replace(LEADING_SECTION_WORD, "")
    .replace(/\s+/g, " ")
    .replace(SPACE_BETWEEN_NAME_CHARS, "")
    .trim()
    .replace(TRAILING_DATE_OR_COMMA, "");
}

// The numbering forms of Japanese journals. Each starts with the journal name: 2 to 40 characters of
// one line, as few as possible, then white space. A name that ends in white space, or (when digits
// may follow it directly) in a digit before another digit, could always be one character shorter,
// and a two-character name inside a run of blanks or digits could always start one character
// earlier; so neither is ever the first match. Leaving them out keeps a start inside a long run
// from rescanning the whole run, which made these patterns quadratic on runs of blanks and digits.

/** The journal name before a numbering that begins with white space, 第 or a year. */
const NAME = String.raw`((?<![^\n])[^\n]{2}|[^\n]\S|[^\n]{2,39}?\S)`;
/** An English journal name before "Vol.", which runs longer (Journal of the … Society for …). */
const LATIN_NAME = String.raw`((?<![^\n])[^\n]{2}|[^\n]\S|[^\n]{2,79}?\S)`;
/** The journal name before a numbering that may begin with a bare number. */
const NAME_BEFORE_NUMBER = String.raw`((?<![^\n])[^\n]{2}|[^\n](?!\s|\d\d)[^\n]|[^\n]{2,39}?(?:[^\s\d]|\d(?!\d)))`;

const numbering = (name: string, rest: string) => new RegExp(name + rest);

/** 紀要 第12巻第3号 2019: journal, volume, issue, year. */
export const VOLUME_ISSUE_YEAR = numbering(NAME, String.raw`\s*第\s*(\d+)\s*巻\s*(?:第\s*)?(\d+)\s*号\s*((?:19|20)\d{2})`);
/** 社会福祉学 2019年 3号（120号）: journal, year naming the issue, issue, cumulative number, rest of the bracket. */
export const ISSUE_WITHIN_YEAR = numbering(
  NAME,
  String.raw`\s*((?:19|20)\d{2})\s*年\s*(\d+(?:[・･]\d+)*)\s*号(?:\s*[（(]\s*(\d+(?:[・･]\d+)*)\s*号?\s*([^）)]*)[）)])?`,
);
/** 研究紀要 第15集（2020）: journal, collection number, year. */
export const COLLECTION_BRACKETED_YEAR = numbering(NAME, String.raw`\s*第\s*(\d+)\s*集\s*[（(]\s*((?:19|20)\d{2})\s*[）)]`);
/** 論集 第8号（2018）: journal, issue, year. */
export const ISSUE_BRACKETED_YEAR = numbering(
  NAME_BEFORE_NUMBER,
  String.raw`\s*(?:第\s*)?(\d+)\s*号\s*[（(]\s*((?:19|20)\d{2})\s*[）)]`,
);
/** 年報 第7号 2017年: journal, issue, year. */
export const ISSUE_YEAR = numbering(NAME, String.raw`\s*第\s*(\d+)\s*号\s*((?:19|20)\d{2})\s*年?`);
/** 『紀要』第12巻第2号 (2019): journal, volume, issue, bracketed year. */
export const VOLUME_ISSUE_BRACKETED_YEAR = numbering(
  NAME,
  String.raw`\s*第\s*(\d+)\s*巻\s*(?:第\s*)?(\d+)\s*号\s*[（(]\s*((?:19|20)\d{2})\s*[）)]`,
);
/** 論文集 第80巻 第707号, 1-10, 2015年1月 (or pp. 1-10 (2015)): journal, volume, issue, first and last page, year. */
export const VOLUME_ISSUE_PAGES_YEAR = numbering(
  NAME,
  String.raw`\s*第\s*(\d+)\s*巻\s*(?:第\s*)?(\d+)\s*号\s*[,，、]?\s*(?:pp?\.?\s*)?(\d{1,5})\s*[-–—―−‒]\s*(\d{1,5})\s*[,，、]?\s*[（(]?\s*((?:19|20)\d{2})`,
);
/**
 * 論文誌 Vol.59 No.1 1–10 (Jan. 2018): journal, volume, number, and where printed the first and
 * last page and the year in brackets (after an optional month) or after a comma.
 */
export const LATIN_HEADER = numbering(
  LATIN_NAME,
  String.raw`\s*Vol\.?\s*(\d{1,4})[ \t]*(?:[,，][ \t]*)?No\.?\s*(\d{1,4})` +
    String.raw`(?:[ \t]*(?:[,，][ \t]*)?(?:pp?\.?[ \t]*)?(\d{1,5})[ \t]*[-–—―−‒][ \t]*(\d{1,5}))?` +
    String.raw`(?:[ \t]*[（(][ \t]*(?:[A-Za-z]{3,9}\.?[ \t]*)?((?:19|20)\d{2})[ \t]*[）)]|[ \t]*[,，][ \t]*((?:19|20)\d{2})(?!\d))?`,
);
/** 研究 第8巻第3号, printing no year: journal, volume, issue. */
export const VOLUME_ISSUE = numbering(NAME, String.raw`\s*第\s*(\d+)\s*巻\s*(?:第\s*)?(\d+)\s*号(?!\s*\d)`);

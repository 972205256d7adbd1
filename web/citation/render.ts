import type { Author, CitationOptions, Reference } from "../store/types";

const placeholderToken = /\[[^\]]+\]/g;
const emptyPairs = /第巻|第号|\(\)|（）|『』|「」/g;
const whiteSpaceRun = /\s{2,}/g;
const ideographicCommaRun = /、{2,}/g;
const fallbackCitationPage = "1-2";

function placeholderValues(reference: Reference, options?: CitationOptions): Record<string, string | undefined> {
  const authors = reference.authors ?? [];
  return {
    著者名: authors
      .map((author) => author.displayName)
      .filter((name) => name.trim() !== "")
      .join("・"),
    著者姓: authors.length > 0 ? citationSurname(authors[0]) : "",
    発行年: reference.year,
    論文タイトル: reference.title,
    雑誌名: reference.journal,
    巻: reference.volume,
    号: reference.issue,
    掲載ページ: reference.pages,
    DOI: reference.doi,
    出版社: reference.publisher,
    URL: reference.url,
    閲覧日: reference.accessedAt,
    仮ページ: options?.citationPage || fallbackCitationPage,
  };
}

/** Fills a template body for one entry, then removes what empty fields leave behind. */
export function renderCitation(body: string, reference: Reference, options?: CitationOptions): string {
  const values = placeholderValues(reference, options);
  const substituted = body.replace(placeholderToken, (token) => {
    const name = token.slice(1, -1);
    return Object.hasOwn(values, name) ? (values[name] ?? "") : "";
  });
  return substituted
    .replace(emptyPairs, "")
    .replace(whiteSpaceRun, " ")
    .replace(ideographicCommaRun, "、")
    .trim();
}

const singleCharacterFamilyNames = new Set("林森原東南関堀辻桂菅劉呉金");
const kanaOrKanjiOnly = /^[\u3041-\u3093\u30A1-\u30F6\u4E00-\u9FA0々〆]{3,}$/;

/** The family name an in-text citation prints for an author. */
export function citationSurname(author?: Author | null): string {
  if (!author) return "";
  const family = (author.familyName ?? "").trim();
  if ((author.givenName ?? "").trim() !== "" && family !== "") return family;
  const spaced = (author.displayName ?? "").replace(/[,，]\s*/g, " ").replace(/\s+/g, " ").trim();
  const joined = spaced.replace(/\s/g, "");
  const compact = joined !== "" ? joined : family;
  const words = spaced.split(" ");
  if (words.length >= 2) return words[0];
  if (compact !== "" && singleCharacterFamilyNames.has(compact[0])) return compact[0];
  if (family !== "" && family !== joined) return family;
  if (kanaOrKanjiOnly.test(compact)) return compact.slice(0, 2);
  return family !== "" ? family : compact;
}

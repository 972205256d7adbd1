import type { Author } from "../store/types";
import { jsonText, member } from "./jsonValue";

// Older deposits carry no `published`; the print, online and issue dates stand in, in this order.
const dateKeys = ["published", "published-print", "published-online", "issued"] as const;

function yearOfDate(date: unknown): string {
  const dateParts = member(date, "date-parts");
  const firstDate = Array.isArray(dateParts) ? dateParts[0] : undefined;
  const year = Array.isArray(firstDate) ? firstDate[0] : undefined;
  return year === 0 || year === "0" ? "" : jsonText(year);
}

/** The year of a Crossref work from the first of its dates that has one; empty when none has. */
export function crossrefWorkYear(work: unknown): string {
  for (const key of dateKeys) {
    const year = yearOfDate(member(work, key));
    if (year !== "") return year;
  }
  return "";
}

/**
 * One Crossref contributor as an author: a person by family and given name, an organisation by its
 * `name` (filed as the family name). A record without any name gives no author.
 */
export function crossrefAuthor(person: unknown): Author | undefined {
  const familyName = jsonText(member(person, "family")).trim();
  const givenName = jsonText(member(person, "given")).trim();
  if (familyName !== "" || givenName !== "") {
    return { familyName, givenName, displayName: [familyName, givenName].filter((part) => part !== "").join(" ") };
  }
  const name = jsonText(member(person, "name")).trim();
  return name !== "" ? { familyName: name, givenName: "", displayName: name } : undefined;
}

/** The authors of a Crossref work, in its order, without nameless records. */
export function crossrefAuthors(work: unknown): Author[] {
  const list = member(work, "author");
  if (!Array.isArray(list)) return [];
  return list.map(crossrefAuthor).filter((author): author is Author => author !== undefined);
}

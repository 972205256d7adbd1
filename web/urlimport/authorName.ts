import type { Author } from "../store/types";

const familyGivenComma = /[\s,，]*[,，][\s,，]*/;
const commasAtEnds = /^[\s,，]+|[\s,，]+$/g;
// Japanese and Chinese names (and Korean ones written in Hangul) put the family name first.
const familyFirstScript = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}]/u;
const latinLetter = /\p{Script=Latin}/u;
// "van", "de", "von der": particles written in lower case belong to the family name.
const lowerCaseParticle = /^\p{Ll}[\p{Ll}'’]*$/u;


/** Where a Latin name written given name first starts its family name: the last word and its particles. */
function familyNameStart(words: readonly string[]): number {
  let start = words.length - 1;
  // A name written all in lower case has no particles to tell apart.
  if (lowerCaseParticle.test(words[start])) return start;
  while (start > 0 && lowerCaseParticle.test(words[start - 1])) start--;
  return start;
}

/**
 * Reads one author text: "Family, Given" by its comma; otherwise a Japanese or Chinese name as
 * family name first, a Latin one as given name first.
 */
export function parseAuthorName(text: string): Author {
  const spaced = text.replace(/\s+/g, " ").replace(commasAtEnds, "");
  const comma = familyGivenComma.exec(spaced);
  if (comma) {
    const familyName = spaced.slice(0, comma.index);
    const givenName = spaced.slice(comma.index + comma[0].length);
    return { familyName, givenName, displayName: [familyName, givenName].filter((part) => part !== "").join(" ") };
  }
  // Without a comma the name is shown as written; only the split depends on the script.
  const words = spaced.split(" ");
  if (words.length < 2) return { familyName: spaced, givenName: "", displayName: spaced };
  if (!familyFirstScript.test(spaced) && latinLetter.test(spaced)) {
    const start = familyNameStart(words);
    return { familyName: words.slice(start).join(" "), givenName: words.slice(0, start).join(" "), displayName: spaced };
  }
  return { familyName: words[0], givenName: words.slice(1).join(" "), displayName: spaced };
}

import { fc } from "./fcSetup";

// Characters the catalogue answers and PDF pages are made of, plus the ones that trip readers:
// markup and reference marks, full-width digits and marks, the separators of the readers' patterns,
// unusual white space (U+3000, U+00A0, U+FEFF) and a character outside the Basic Multilingual Plane.
const pieces = [
  ..."abcxyzABCpPvV0123456789０１２",
  ..."あいう論文研究社会学評論宗教編巻号第年通号集",
  ..." \t\n\u3000\u00a0\ufeff",
  ..."<>&;\"'/=:：.．,、。・･-–—―～〜[]()（）「」『』*＊※#",
  "𠮷",
];

/** Short texts over the characters above, where the readers' patterns have a fair chance to match. */
export const catalogueText = (maxLength = 60) =>
  fc.array(fc.constantFrom(...pieces), { maxLength }).map((chars) => chars.join(""));

/** Any text at all: lone surrogates and control characters included. */
export const anyText = (maxLength = 200) => fc.oneof(catalogueText(maxLength), fc.string({ unit: "binary", maxLength }));

export function collapseWhiteSpace(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

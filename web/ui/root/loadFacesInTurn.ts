import notoSans400 from "@fontsource/noto-sans-jp/400.css?url";
import notoSans500 from "@fontsource/noto-sans-jp/500.css?url";
import notoSans600 from "@fontsource/noto-sans-jp/600.css?url";
import notoSans700 from "@fontsource/noto-sans-jp/700.css?url";
import shipporiMincho600 from "@fontsource/shippori-mincho/600.css?url";
import shipporiMincho700 from "@fontsource/shippori-mincho/700.css?url";
import { facesAsNeeded } from "./facesAsNeeded";

// The faces' style sheets are bundled with the interface, so nothing is fetched from the network.
// Each with the class of the root element that names its family in the stylesheet.
const faces = [
  { sheet: notoSans400, namedBy: "textFaceInPage" },
  { sheet: notoSans500, namedBy: "textFaceInPage" },
  { sheet: notoSans600, namedBy: "textFaceInPage" },
  { sheet: notoSans700, namedBy: "textFaceInPage" },
  { sheet: shipporiMincho600, namedBy: "displayFaceInPage" },
  { sheet: shipporiMincho700, namedBy: "displayFaceInPage" },
];

/** A style sheet read and parsed without being put into the page. */
async function sheetApart(url: string): Promise<CSSStyleSheet> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(await response.text());
  return sheet;
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

/**
 * Loads the faces one after another. Decoding the dozens of subsets that the page's text falls in
 * takes a while for each face; one face at a time never holds the page for long. Of each face,
 * only the subsets the page's text uses are put into the page; its family is named once they are.
 */
export async function loadFacesInTurn(): Promise<void> {
  const subsets = facesAsNeeded(document);
  for (const face of faces) {
    subsets.takeFaces(await sheetApart(face.sheet));
    document.documentElement.classList.add(face.namedBy);
    await nextFrame();
    await document.fonts.ready;
  }
}

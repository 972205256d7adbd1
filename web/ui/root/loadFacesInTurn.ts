import { facesAsNeeded } from "./facesAsNeeded";

// The faces are bundled with the interface, so nothing is fetched from the network.
// Each with the class of the root element that names its family in the stylesheet.
const faces = [
  { sheet: () => import("@fontsource/noto-sans-jp/400.css"), namedBy: "textFaceInPage" },
  { sheet: () => import("@fontsource/noto-sans-jp/500.css"), namedBy: "textFaceInPage" },
  { sheet: () => import("@fontsource/noto-sans-jp/600.css"), namedBy: "textFaceInPage" },
  { sheet: () => import("@fontsource/noto-sans-jp/700.css"), namedBy: "textFaceInPage" },
  { sheet: () => import("@fontsource/shippori-mincho/600.css"), namedBy: "displayFaceInPage" },
  { sheet: () => import("@fontsource/shippori-mincho/700.css"), namedBy: "displayFaceInPage" },
];

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

/**
 * Loads the faces one after another. Decoding the dozens of subsets that the page's text falls in
 * takes a while for each face; one face at a time never holds the page for long. Of each face,
 * only the subsets the page's text uses are put into the page; its family is named once they are.
 */
export async function loadFacesInTurn(): Promise<void> {
  const subsets = facesAsNeeded(document);
  for (const face of faces) {
    await face.sheet();
    subsets.takeSheets();
    document.documentElement.classList.add(face.namedBy);
    await nextFrame();
    await document.fonts.ready;
  }
}

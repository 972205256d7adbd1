import { createFaceCoverage, unicodeRanges, type FaceCoverage } from "./faceCoverage";

// Form controls whose value is drawn in the page's faces.
const textControls = "textarea, input:not([type=checkbox]):not([type=radio]):not([type=file])";

function coveredFaceOf(rule: CSSFontFaceRule) {
  const value = (name: string) => rule.style.getPropertyValue(name).trim();
  const unicodeRange = value("unicode-range") || "U+0-10FFFF";
  const face = new FontFace(value("font-family").replace(/^["']|["']$/g, ""), value("src"), {
    weight: value("font-weight") || "normal",
    style: value("font-style") || "normal",
    display: (value("font-display") || "auto") as FontDisplay,
    unicodeRange,
  });
  return { face, ranges: unicodeRanges(unicodeRange) };
}

/**
 * Puts into the page only the faces of a web font's subsets that its text uses. Each subset is a
 * face of its own (hundreds per family and weight), and WebKit goes through every face not yet
 * loaded whenever the page is laid out again: 740 of them added 15 ms to each frame of a scroll
 * and to every change of the page's height. Text is watched as it enters the page, in text and
 * in form controls, so a face is added before the text that needs it is drawn.
 */
export function facesAsNeeded(document: Document) {
  const coverages: Array<FaceCoverage<FontFace>> = [];
  // Every character the page has shown, for the faces of a sheet that comes later.
  let shown = "";
  const knownPoints = new Set<number>();

  const cover = (text: string) => {
    for (const character of text) {
      const point = character.codePointAt(0)!;
      if (knownPoints.has(point)) continue;
      knownPoints.add(point);
      shown += character;
      for (const coverage of coverages) for (const face of coverage(character)) document.fonts.add(face);
    }
  };

  // Each field's value as last looked at: most changes of the page leave every value as it was,
  // and the characters of one looked at have reached every sheet's faces (and `shown`).
  const valuesLookedAt = new WeakMap<Element, string>();
  const textOfControls = () => {
    let text = "";
    for (const control of document.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>(textControls)) {
      const value = control.value + control.placeholder;
      if (valuesLookedAt.get(control) === value) continue;
      valuesLookedAt.set(control, value);
      text += value;
    }
    return text;
  };

  const observer = new MutationObserver((records) => {
    let text = "";
    for (const record of records) {
      if (record.type === "characterData") text += record.target.textContent ?? "";
      else if (record.type === "attributes") text += (record.target as Element).getAttribute(record.attributeName!) ?? "";
      else for (const node of record.addedNodes) text += node.textContent ?? "";
    }
    // A reused element may show another entry's value without a change the observer hears.
    cover(text + textOfControls());
  });
  observer.observe(document.body, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: ["placeholder", "value"],
  });
  document.addEventListener(
    "input",
    (event) => {
      const target = event.target;
      if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) cover(target.value);
    },
    true,
  );

  return {
    /**
     * Takes the faces of a style sheet parsed apart from the page: put into it and turned off
     * again, each sheet of a face restyled the whole page twice, 150 ms of a blocked page.
     */
    takeFaces(sheet: CSSStyleSheet) {
      const rules = Array.from(sheet.cssRules).filter((rule): rule is CSSFontFaceRule => rule instanceof CSSFontFaceRule);
      if (rules.length > 0) {
        const coverage = createFaceCoverage(rules.map(coveredFaceOf));
        coverages.push(coverage);
        for (const face of coverage(shown)) document.fonts.add(face);
      }
      // What the page holds now that was never looked at reaches every sheet's faces, the new ones too.
      cover((document.body.textContent ?? "") + textOfControls());
    },
  };
}

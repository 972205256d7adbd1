/** The code point ranges of a CSS unicode-range value, such as "U+0-7F, U+4E00-4E01, U+30??". */
export function unicodeRanges(value: string): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  for (const part of value.split(",")) {
    const match = /^\s*u\+([0-9a-f?]{1,6})(?:-([0-9a-f]{1,6}))?\s*$/i.exec(part);
    if (!match) continue;
    const [, first, last] = match;
    if (first.includes("?")) {
      ranges.push([parseInt(first.replace(/\?/g, "0"), 16), parseInt(first.replace(/\?/g, "f"), 16)]);
    } else {
      ranges.push([parseInt(first, 16), parseInt(last ?? first, 16)]);
    }
  }
  return ranges;
}

export interface CoveredFace<F> {
  face: F;
  ranges: ReadonlyArray<readonly [number, number]>;
}

/** Hands out the faces that text needs, each once. */
export type FaceCoverage<F> = (text: string) => F[];

// A range wider than this is looked through rather than spelled out code point by code point.
const widestSpelledOut = 4096;

/**
 * Which faces a text needs: those whose ranges hold one of its characters and that no earlier
 * text needed. Faces with the same ranges (the weights of one subset) come out together.
 */
export function createFaceCoverage<F>(faces: ReadonlyArray<CoveredFace<F>>): FaceCoverage<F> {
  const byPoint = new Map<number, number[]>();
  const wide: Array<{ from: number; to: number; face: number }> = [];
  faces.forEach(({ ranges }, face) => {
    for (const [from, to] of ranges) {
      if (to - from >= widestSpelledOut) {
        wide.push({ from, to, face });
        continue;
      }
      for (let point = from; point <= to; point++) {
        const list = byPoint.get(point);
        if (list) list.push(face);
        else byPoint.set(point, [face]);
      }
    }
  });
  const seen = new Set<number>();
  const handedOut = new Set<number>();
  return (text) => {
    const needed: F[] = [];
    const take = (face: number) => {
      if (handedOut.has(face)) return;
      handedOut.add(face);
      needed.push(faces[face].face);
    };
    for (const character of text) {
      const point = character.codePointAt(0)!;
      if (seen.has(point)) continue;
      seen.add(point);
      byPoint.get(point)?.forEach(take);
      for (const range of wide) if (point >= range.from && point <= range.to) take(range.face);
    }
    return needed;
  };
}

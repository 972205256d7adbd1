import type { CandidateMap, FieldCandidate } from "../store/types";

const MAX_TITLE_CANDIDATES = 6;
export const LAYOUT_TITLE_EVIDENCE = "先頭ページの文字サイズ・位置・行構成から選択";

/** The pages an OCR run reads: the first three and the last two, each once, in that order. */
export function ocrPageNumbers(pageCount: number): number[] {
  const wanted = [1, 2, 3, Math.max(1, pageCount - 1), pageCount];
  return [...new Set(wanted)].filter((page) => page >= 1 && page <= pageCount);
}

/** Puts the titles chosen by layout before the text-based title candidates. */
export function withLayoutTitles(candidates: CandidateMap, layoutTitles: string[]): CandidateMap {
  if (layoutTitles.length === 0) return candidates;
  const fromLayout: FieldCandidate[] = layoutTitles.map((value) => ({
    value,
    source: "ocr",
    confidence: "low",
    page: 1,
    evidence: LAYOUT_TITLE_EVIDENCE,
  }));
  const fromText = (candidates.title ?? []).filter((candidate) => !layoutTitles.includes(candidate.value));
  return { ...candidates, title: [...fromLayout, ...fromText].slice(0, MAX_TITLE_CANDIDATES) };
}

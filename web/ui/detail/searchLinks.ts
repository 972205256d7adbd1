import type { Reference } from "../../store/types";
import { authorText } from "../shared/referenceText";

export function searchPhrase(reference: Reference): string {
  return `${reference.title} ${authorText(reference.authors)}`.trim();
}

export function ciniiSearchUrl(phrase: string): string {
  return `https://cir.nii.ac.jp/all?q=${encodeURIComponent(phrase)}`;
}

export function scholarSearchUrl(phrase: string): string {
  return `https://scholar.google.com/scholar?q=${encodeURIComponent(phrase)}`;
}

import type { CandidateField, FieldCandidate, Reference } from "../../store/types";

function candidatesOf(reference: Reference, field: string): FieldCandidate[] {
  return reference.candidates[field as CandidateField] ?? [];
}

export function firstCandidate(reference: Reference, field: string): FieldCandidate | undefined {
  return candidatesOf(reference, field)[0];
}

export function hasOcrCandidate(reference: Reference, field: string): boolean {
  return candidatesOf(reference, field).some((candidate) => candidate.source === "ocr");
}

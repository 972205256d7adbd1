import { createReference } from "../../store/reference";
import type { Reference } from "../../store/types";

/** A full entry with fixed values; `overrides` sets the fields a test is about. */
export function sampleReference(overrides: Partial<Reference> = {}): Reference {
  return {
    ...createReference(),
    id: "ref-1",
    title: "近世大坂の町人社会",
    authors: [{ familyName: "山田", givenName: "花子", displayName: "山田 花子" }],
    year: "2021",
    journal: "史学雑誌",
    volume: "130",
    issue: "4",
    pages: "1-25",
    doi: "10.1234/abc",
    publisher: "史学会",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...overrides,
  };
}

export async function blobText(blob: Blob): Promise<string> {
  // Blob.text() would drop a leading byte-order mark, which some tests are about.
  return new TextDecoder("utf-8", { ignoreBOM: true }).decode(await blob.arrayBuffer());
}

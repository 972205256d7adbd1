import { describe, expect, it } from "vitest";
import { createReference } from "../store/reference";
import type { CandidateMap, FieldCandidate, Reference } from "../store/types";
import { importedRecord, mergeOcrResult } from "./importRecord";

const candidate = (value: string, source: FieldCandidate["source"] = "pdf"): FieldCandidate => ({
  value,
  source,
  confidence: "medium",
});
const file = { name: "paper.pdf", hash: "f".repeat(64) };

function entry(patch: Partial<Reference>): Reference {
  return { ...createReference(), ...patch };
}

describe("record of an imported PDF", () => {
  it("fills a new entry from the first candidates and the one-person author", () => {
    const analysis: CandidateMap = {
      title: [candidate("題名"), candidate("別の題")],
      year: [candidate("2019")],
      authors: [candidate("山田 太郎、鈴木 花子")],
    };
    const fresh = entry({});
    const record = importedRecord(undefined, () => fresh, file, analysis);
    expect(record).toMatchObject({
      id: fresh.id,
      title: "題名",
      year: "2019",
      journal: "",
      pdfName: "paper.pdf",
      fileHash: file.hash,
      candidates: analysis,
      updatedAt: fresh.updatedAt,
    });
    expect(record.authors).toEqual([{ familyName: "山田太郎、鈴木花子", givenName: "", displayName: "山田 太郎、鈴木 花子" }]);
  });

  it("re-reads an existing entry in place: new candidates win, also in a confirmed entry; the rest stays", () => {
    const existing = entry({
      title: "古い題",
      journal: "雑誌",
      memo: "メモ",
      tags: ["甲"],
      status: "confirmed",
      reconciliationStatus: "matched",
      candidates: { title: [candidate("古い題")], journal: [candidate("雑誌")] },
    });
    const record = importedRecord(existing, createReference, file, { title: [candidate("新しい題")] });
    expect(record).toEqual({
      ...existing,
      title: "新しい題",
      pdfName: file.name,
      fileHash: file.hash,
      candidates: { title: [candidate("新しい題")] },
    });
  });

  it("empties an unconfirmed entry's fields that came from an earlier reading; a confirmed entry keeps them", () => {
    const earlier = {
      title: [candidate("古い題", "ocr")],
      journal: [{ ...candidate("手入力"), source: "pdf" as const }],
      authors: [candidate("山田 太郎")],
    };
    const base = { title: "直した題", journal: "雑誌", doi: "10.1/x", authors: [{ familyName: "山田", givenName: "", displayName: "山田" }], candidates: earlier };
    const unconfirmed = importedRecord(entry({ ...base, status: "unconfirmed" }), createReference, file, {});
    expect(unconfirmed).toMatchObject({ title: "", journal: "", doi: "10.1/x", authors: [], candidates: {} });
    const confirmed = importedRecord(entry({ ...base, status: "confirmed" }), createReference, file, {});
    expect(confirmed).toMatchObject({ title: "直した題", journal: "雑誌", doi: "10.1/x", authors: base.authors });
  });

  it("empties a volume that equals the new reading's year when it proposes an issue but no volume", () => {
    const analysis: CandidateMap = { year: [candidate("2019")], issue: [candidate("3")] };
    const unconfirmed = entry({ volume: "2019", status: "unconfirmed" });
    expect(importedRecord(unconfirmed, createReference, file, analysis).volume).toBe("");
    expect(importedRecord({ ...unconfirmed, status: "confirmed" }, createReference, file, analysis).volume).toBe("2019");
    expect(importedRecord(unconfirmed, createReference, file, { year: analysis.year }).volume).toBe("2019");
    expect(importedRecord({ ...unconfirmed, volume: "12" }, createReference, file, analysis).volume).toBe("12");
  });
});

describe("merging an OCR result", () => {
  const now = "2030-01-01T00:00:00.000Z";
  const ocr: CandidateMap = {
    title: [candidate("B", "ocr")],
    journal: [candidate("D", "ocr")],
    year: [candidate("2020", "ocr")],
    authors: [candidate("佐藤 健", "ocr")],
  };

  it("takes title and authors from OCR, other fields only where the entry is empty", () => {
    const before = entry({ title: "A", journal: "C", candidates: { journal: [candidate("C")], pages: [candidate("1–2")] } });
    const merged = mergeOcrResult(before, before, ocr, now);
    expect(merged).toMatchObject({ title: "B", journal: "C", year: "2020", updatedAt: now });
    expect(merged.authors).toEqual([{ familyName: "佐藤健", givenName: "", displayName: "佐藤 健" }]);
    expect(merged.candidates).toEqual({ ...ocr, pages: before.candidates.pages });
    expect(merged.candidates.journal?.[0].value).toBe("D");
  });

  it("keeps fields that changed after the OCR run received the entry", () => {
    const handedOver = entry({ title: "A", year: "", memo: "" });
    const latest: Reference = {
      ...handedOver,
      title: "照合で得た題",
      year: "2018",
      authors: [{ familyName: "田中", givenName: "一", displayName: "田中 一" }],
      memo: "読みながら書いたメモ",
      status: "confirmed",
    };
    const merged = mergeOcrResult(latest, handedOver, ocr, now);
    expect(merged).toMatchObject({ title: "照合で得た題", year: "2018", memo: "読みながら書いたメモ", status: "confirmed", journal: "D" });
    expect(merged.authors).toEqual(latest.authors);
  });

  it("does not fill a field that was emptied meanwhile", () => {
    const handedOver = entry({ journal: "C" });
    const merged = mergeOcrResult({ ...handedOver, journal: "" }, handedOver, ocr, now);
    expect(merged.journal).toBe("");
  });
});

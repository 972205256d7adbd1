import { describe, expect, it } from "vitest";
import type { BackupManifest, Reference } from "../store/types";
import { manifestText } from "./manifestText";

function entry(index: number, extra: Record<string, unknown> = {}): Reference {
  return {
    id: `ref-${index}`,
    title: `𠮷野家と地域社会 第${index}報`,
    authors: [{ familyName: "山田", givenName: "", displayName: "山田 太郎" }],
    memo: index % 3 === 0 ? "一行目\n二行目\t\"引用\"" : "",
    tags: index % 2 === 0 ? [] : ["タグ"],
    candidates: {},
    ...extra,
  } as unknown as Reference;
}

function manifest(references: Reference[], rest: Partial<BackupManifest> = {}): BackupManifest {
  return {
    version: 1,
    exportedAt: "2026-12-16T09:30:00.000Z",
    references,
    templates: [],
    settings: { autoBackup: true, nested: { list: [1, { a: [] }], empty: {} } } as unknown as BackupManifest["settings"],
    ...rest,
  };
}

describe("the manifest's text", () => {
  it.each([
    ["no entries", manifest([])],
    ["one entry", manifest([entry(0)])],
    ["many entries", manifest(Array.from({ length: 1203 }, (_, index) => entry(index)))],
    ["fields left undefined and nested records", manifest([entry(1, { doi: undefined, pages: { from: 1, to: [2] } })])],
    ["templates with text", manifest([entry(2)], { templates: [{ id: "t", name: "既定", lines: ["{title}\n"] }] as unknown as BackupManifest["templates"] })],
  ])("is what JSON.stringify with an indent of 2 writes: %s", async (_, value) => {
    expect(await (await manifestText(value)).text()).toBe(JSON.stringify(value, null, 2));
  });

  it("is the same text when every entry is a slice of its own", async () => {
    const value = manifest(Array.from({ length: 7 }, (_, index) => entry(index)));
    expect(await (await manifestText(value, async () => {}, 0)).text()).toBe(JSON.stringify(value, null, 2));
  });
});

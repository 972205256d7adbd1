import { describe, expect, it } from "vitest";
import { defaultSettings } from "../store/stateDocument";
import type { BackupManifest, CitationTemplate } from "../store/types";
import { mergeTemplates } from "./restoreMerge";

describe("templates restored from an archive", () => {
  it("come with text names and bodies, so the screens can render them", () => {
    const current: CitationTemplate[] = [{ id: "jp", name: "日本語", kind: "bibliography", isDefault: true, body: "[著者名]" }];
    const manifest = {
      version: 1,
      exportedAt: "",
      references: [],
      templates: [{ id: "c", kind: "citation", isDefault: true, name: null, body: 5 }, "not a template"],
      settings: defaultSettings,
    } as unknown as BackupManifest;
    expect(mergeTemplates(current, manifest)).toEqual([
      { id: "c", kind: "citation", isDefault: true, name: "", body: "5" },
      ...current,
    ]);
  });
});

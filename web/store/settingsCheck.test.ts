import { describe, expect, it } from "vitest";
import { checkedSettings, defaultSettings } from "./settingsCheck";
import type { Settings } from "./types";

const current: Settings = {
  ...defaultSettings,
  ocrThreshold: 50,
  ocrMode: "off",
  ciniiAppId: "mine",
  crossrefMailto: "me@example.org",
  autoBackup: false,
  fromAnotherVersion: 1,
};

describe("settings from elsewhere laid over the library's", () => {
  it.each<[string, Record<string, unknown>, Partial<Settings>]>([
    ["a mode in the set", { ocrMode: "auto" }, { ocrMode: "auto" }],
    ["a mode outside the set", { ocrMode: "never" }, { ocrMode: "ask" }],
    ["a negative threshold", { ocrThreshold: -1 }, { ocrThreshold: 180 }],
    ["a fractional threshold", { ocrThreshold: 1.5 }, { ocrThreshold: 180 }],
    ["a threshold as text", { ocrThreshold: "200" }, { ocrThreshold: 180 }],
    ["a threshold past the range", { ocrThreshold: 1e9 }, { ocrThreshold: 180 }],
    ["a threshold of 0", { ocrThreshold: 0 }, { ocrThreshold: 0 }],
    ["a path as languages", { ocrLanguages: "../../../../etc/passwd" }, { ocrLanguages: "jpn+eng" }],
    ["languages of the engine", { ocrLanguages: "jpn_vert+chi_sim+eng" }, { ocrLanguages: "jpn_vert+chi_sim+eng" }],
    ["an application id with a line end", { ciniiAppId: "a\nb" }, { ciniiAppId: "" }],
    ["an application id as a number", { ciniiAppId: 5 }, { ciniiAppId: "" }],
    ["an address", { crossrefMailto: "a@b.jp" }, { crossrefMailto: "a@b.jp" }],
    ["no address", { crossrefMailto: "" }, { crossrefMailto: "" }],
    ["an address past one short line", { crossrefMailto: `${"a".repeat(300)}@b.jp` }, { crossrefMailto: "" }],
    ["an application id with spaces around it", { ciniiAppId: " id " }, { ciniiAppId: " id " }],
    ["backup as text", { autoBackup: "false" }, { autoBackup: true }],
    ["backup off", { autoBackup: false }, { autoBackup: false }],
  ])("%s", (_, stored, expected) => {
    expect(checkedSettings(current, stored, "drop")).toEqual({ ...current, ...expected });
  });

  it("drops keys it does not know, __proto__ among them, and keeps the library's own", () => {
    const stored = JSON.parse('{"__proto__": {"polluted": true}, "theme": "dark", "ocrMode": "auto"}');
    const settings = checkedSettings(current, stored, "drop");
    expect(settings).toEqual({ ...current, ocrMode: "auto" });
    expect(Object.getPrototypeOf(settings)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it("changes nothing when the stored settings are not a record", () => {
    for (const stored of [null, [], "x", 3]) expect(checkedSettings(current, stored, "drop")).toEqual(current);
  });
});

describe("settings of the stored document", () => {
  it("keep a bounded key of another version and drop one nested too deep", () => {
    let deep: unknown = 1;
    for (let level = 0; level < 200_000; level++) deep = [deep];
    const settings = checkedSettings(defaultSettings, { layout: { columns: [1, 2] }, deep, ocrMode: "never" }, "keep");
    expect(settings).toEqual({ ...defaultSettings, layout: { columns: [1, 2] } });
  });
});

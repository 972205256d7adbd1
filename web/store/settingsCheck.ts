import { isBoundedValue } from "./boundedValue";
import type { OcrMode, Settings } from "./types";

type KnownSetting = "ocrThreshold" | "ocrMode" | "ocrLanguages" | "ciniiAppId" | "crossrefMailto" | "autoBackup";

export const defaultSettings: Readonly<Settings> = Object.freeze({
  ocrThreshold: 180,
  ocrMode: "ask",
  ocrLanguages: "jpn+eng",
  ciniiAppId: "",
  crossrefMailto: "",
  autoBackup: true,
});

const ocrModes: readonly OcrMode[] = ["ask", "auto", "off"];
// Characters of the text layer; far above any page's count, so only nonsense is refused.
const largestOcrThreshold = 1_000_000;
// Recognition languages as the OCR engine names them ("jpn", "chi_sim"), joined by "+".
const ocrLanguagesPattern = /^[a-z]{3}(?:_[a-z]{3,4})?(?:\+[a-z]{3}(?:_[a-z]{3,4})?){0,9}$/;
// An application id and a contact address are one short line, as the settings screen takes them
// (spaces included: the look-ups trim them).
const shortLinePattern = /^[^\p{Cc}]{0,256}$/u;

const inValueSet: Record<KnownSetting, (value: unknown) => boolean> = {
  ocrThreshold: (value) => typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= largestOcrThreshold,
  ocrMode: (value) => ocrModes.includes(value as OcrMode),
  ocrLanguages: (value) => typeof value === "string" && ocrLanguagesPattern.test(value),
  ciniiAppId: (value) => typeof value === "string" && shortLinePattern.test(value),
  crossrefMailto: (value) => typeof value === "string" && shortLinePattern.test(value),
  autoBackup: (value) => typeof value === "boolean",
};

const knownSettings = Object.keys(inValueSet) as KnownSetting[];

/**
 * `base` with the stored settings laid over it: a known key whose stored value is outside its
 * value set or range takes its default; a key this version does not know is kept while bounded
 * ("keep", for the document as stored) or dropped ("drop", for settings from elsewhere). Stored
 * data that is not a record changes nothing.
 */
export function checkedSettings(base: Readonly<Settings>, stored: unknown, unknownKeys: "keep" | "drop"): Settings {
  const settings: Settings = { ...base };
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return settings;
  const record = stored as Record<string, unknown>;
  for (const key of Object.keys(record)) {
    const value = record[key];
    if (isKnownSetting(key)) {
      (settings as Record<string, unknown>)[key] = inValueSet[key](value) ? value : defaultSettings[key];
    } else if (unknownKeys === "keep" && key !== "__proto__" && isBoundedValue(value)) {
      settings[key] = value;
    }
  }
  return settings;
}

function isKnownSetting(key: string): key is KnownSetting {
  return (knownSettings as string[]).includes(key);
}

import { fc } from "./fcSetup";
import { catalogueText } from "./text";

/** Any JSON value, strings drawn partly from catalogue characters. */
export const anyJson = (maxDepth = 3): fc.Arbitrary<unknown> =>
  fc.letrec<{ value: unknown }>((tie) => ({
    value: fc.oneof(
      { depthSize: "small", maxDepth },
      fc.constant(null),
      fc.boolean(),
      fc.integer(),
      fc.double({ noNaN: true, noDefaultInfinity: true }),
      catalogueText(20),
      fc.string({ unit: "binary", maxLength: 10 }),
      fc.array(tie("value"), { maxLength: 3 }),
      fc.dictionary(fc.constantFrom("@value", "@id", "@language", "@type", "ja", "en", "x"), tie("value"), { maxKeys: 3 }),
    ),
  })).value;

/** An object whose keys are drawn from `keys` (plus a stray one), each holding any JSON value. */
export const recordOver = (keys: readonly string[]) =>
  fc.dictionary(fc.constantFrom(...keys, "other"), anyJson(), { maxKeys: keys.length + 1 });

/**
 * The shapes JSON-LD gives one text in: plain, as @value or @id, or among language alternatives,
 * the Japanese one (or, without one, the first) holding it.
 */
export function jsonLdOf(text: string): fc.Arbitrary<unknown> {
  return fc.oneof(
    fc.constant(text),
    fc.constant({ "@value": text }),
    fc.constant({ "@value": text, "@language": "ja" }),
    fc.constant({ "@value": "", "@id": text }),
    fc.constant([{ "@value": "別の言語", "@language": "en" }, { "@value": text, "@language": "ja" }]),
    fc.constant([text, { "@value": "二番目", "@language": "en" }]),
    fc.constant([[text], "外側"]),
  );
}

/** Every string inside a JSON value. */
export function stringLeaves(value: unknown): string[] {
  if (typeof value === "string") return [value];
  if (Array.isArray(value)) return value.flatMap(stringLeaves);
  if (typeof value === "object" && value !== null) return Object.values(value).flatMap(stringLeaves);
  return [];
}

/** Every string and number (as decimal text) inside a JSON value. */
export function scalarTexts(value: unknown): string[] {
  if (typeof value === "number") return [String(value)];
  if (Array.isArray(value)) return value.flatMap(scalarTexts);
  if (typeof value === "object" && value !== null) return Object.values(value).flatMap(scalarTexts);
  return typeof value === "string" ? [value] : [];
}

/** A text that cannot occur by chance in generated values, naming the field it was put into. */
export const markedText = (field: string) => fc.nat({ max: 9999 }).map((n) => `«${field}${n}»`);

export function isJsonText(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A value the document carries without knowing it (a field of another version) is kept only while
// it is small and shallow: saving walks every value recursively, and one nested hundreds of
// thousands of levels deep makes the serialiser throw, which would stop every later save.
export const keptValueDepth = 32;
export const keptValueCount = 10000;

/**
 * Whether `value` is plain JSON data nested at most `keptValueDepth` levels deep and holding at
 * most `keptValueCount` values in all (itself included).
 */
export function isBoundedValue(value: unknown): boolean {
  let budget = keptValueCount;
  const within = (item: unknown, depth: number): boolean => {
    if (--budget < 0) return false;
    if (item === null || typeof item === "string" || typeof item === "boolean") return true;
    if (typeof item === "number") return Number.isFinite(item);
    if (typeof item !== "object" || depth >= keptValueDepth) return false;
    const children = Array.isArray(item) ? item : Object.values(item);
    for (const child of children) if (!within(child, depth + 1)) return false;
    return true;
  };
  return within(value, 0);
}

/**
 * A copy of the record, in its order, without the fields outside `known` whose values are not
 * bounded (see `isBoundedValue`); a `__proto__` key is never carried.
 */
export function withBoundedExtras(stored: Record<string, unknown>, known: ReadonlySet<string>): Record<string, unknown> {
  const kept: Record<string, unknown> = {};
  for (const key of Object.keys(stored)) {
    if (key === "__proto__" || (!known.has(key) && !isBoundedValue(stored[key]))) continue;
    kept[key] = stored[key];
  }
  return kept;
}

/** Whether the record holds no field outside `known` (so it can be kept as it is). */
export function hasOnlyKnownFields(stored: Record<string, unknown>, known: ReadonlySet<string>): boolean {
  for (const key in stored) if (!known.has(key)) return false;
  return true;
}

import { useRef } from "react";

/**
 * The value kept from an earlier render for as long as `same` finds the new one equal to it, so
 * memos and callbacks keyed on it stay as they are when an equal copy arrives.
 */
export function useKeptWhileSame<T>(value: T, same: (kept: T, next: T) => boolean): T {
  const kept = useRef(value);
  if (kept.current !== value && !same(kept.current, value)) kept.current = value;
  return kept.current;
}

/** Same length and the same items, compared by identity, in the same order. */
export function sameItems<T>(kept: readonly T[], next: readonly T[]): boolean {
  if (kept.length !== next.length) return false;
  for (let index = 0; index < kept.length; index++) if (kept[index] !== next[index]) return false;
  return true;
}

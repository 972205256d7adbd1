import { useRef } from "react";

/**
 * What `derive` makes of `source`, kept from an earlier render while `unchanged` finds that the
 * new source would give the same: compared against the source itself, so a large library is not
 * copied on every edit only to find the copy equal.
 */
export function useKeptDerived<S, T>(
  source: S,
  derive: (source: S) => T,
  unchanged: (kept: T, source: S, keptFrom: S) => boolean,
): T {
  const kept = useRef<{ source: S; value: T } | undefined>(undefined);
  if (kept.current === undefined) kept.current = { source, value: derive(source) };
  else if (kept.current.source !== source) {
    const value = unchanged(kept.current.value, source, kept.current.source) ? kept.current.value : derive(source);
    kept.current = { source, value };
  }
  return kept.current.value;
}

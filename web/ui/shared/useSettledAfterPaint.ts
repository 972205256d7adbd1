import { startTransition, useCallback, useEffect, useState } from "react";
import { afterPaint } from "./afterPaint";

/**
 * Whether `key` has stayed the same for `quietMs` since a frame was painted with it: true at first,
 * false after each change until then. It turns true in a transition, so a keystroke arriving then
 * goes first. The function returned beside it settles the current key at once.
 */
export function useSettledAfterPaint(key: unknown, quietMs: number): [boolean, () => void] {
  const [settledKey, setSettledKey] = useState<unknown>(key);
  const settled = Object.is(settledKey, key);
  const settle = useCallback(() => setSettledKey(() => key), [key]);
  useEffect(() => {
    if (settled) return;
    let timer = 0;
    const cancelPaint = afterPaint(() => {
      timer = window.setTimeout(() => startTransition(settle), quietMs);
    });
    return () => {
      cancelPaint();
      window.clearTimeout(timer);
    };
  }, [settle, settled, quietMs]);
  return [settled, settle];
}

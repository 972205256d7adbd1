import { useEffect, useState } from "react";
import { afterPaint } from "./afterPaint";

/**
 * The value, once a frame has been painted since it last changed: what depends on it is worked
 * out after the change itself is on screen, so a typed character shows at once however much the
 * new value then makes the page do.
 */
export function useValueAfterPaint<T>(value: T): T {
  const [painted, setPainted] = useState(value);
  useEffect(() => {
    if (Object.is(painted, value)) return;
    return afterPaint(() => setPainted(() => value));
  }, [value, painted]);
  return painted;
}

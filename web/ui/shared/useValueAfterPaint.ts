import { useEffect, useState } from "react";

// A hidden window paints no frames; the value then follows after this long.
const longestWaitMs = 200;

/**
 * The value, once a frame has been painted since it last changed: what depends on it is worked
 * out after the change itself is on screen, so a typed character shows at once however much the
 * new value then makes the page do.
 */
export function useValueAfterPaint<T>(value: T): T {
  const [painted, setPainted] = useState(value);
  useEffect(() => {
    if (Object.is(painted, value)) return;
    const follow = () => setPainted(() => value);
    let timer = window.setTimeout(follow, longestWaitMs);
    const frame = requestAnimationFrame(() => {
      window.clearTimeout(timer);
      timer = window.setTimeout(follow, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [value, painted]);
  return painted;
}

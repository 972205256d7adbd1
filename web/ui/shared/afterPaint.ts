// A hidden window paints no frames; what waits for one then follows after this long.
const longestWaitMs = 200;

/**
 * Calls `follow` once, in a task of its own, when the next frame has been painted; returns what
 * cancels it.
 */
export function afterPaint(follow: () => void): () => void {
  let frame = 0;
  let timer = window.setTimeout(() => {
    cancelAnimationFrame(frame);
    follow();
  }, longestWaitMs);
  frame = requestAnimationFrame(() => {
    window.clearTimeout(timer);
    timer = window.setTimeout(follow, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    window.clearTimeout(timer);
  };
}

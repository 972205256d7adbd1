import { pause } from "../store/pause";

/** How long after the user's last keystroke, click or scroll the page counts as left alone. */
export const inputPauseMs = 150;

const inputEvents = ["keydown", "input", "compositionupdate", "pointerdown", "wheel", "scroll", "dragover"];
let lastInputAt = Number.NEGATIVE_INFINITY;

// From the first import on, so that the first backup's slices already know of the typing before it.
if (typeof window !== "undefined") {
  const noteInput = () => {
    lastInputAt = performance.now();
  };
  for (const type of inputEvents) window.addEventListener(type, noteInput, { capture: true, passive: true });
}

/**
 * Resolves in a task of its own once the user has left the page alone for a moment: background
 * work done a slice at a time then leaves a keystroke's search, or a scroll, the thread to itself.
 */
export async function afterInputPause(): Promise<void> {
  do await pause(Math.max(0, lastInputAt + inputPauseMs - performance.now()));
  while (performance.now() - lastInputAt < inputPauseMs);
}

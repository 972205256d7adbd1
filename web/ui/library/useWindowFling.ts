import { useSyncExternalStore } from "react";

/**
 * Whether the window is being flung: its last two scroll steps, a frame apart, were each half as
 * long again as the view, so no row stays on screen from one frame to the next and none could be
 * read. Over at the first shorter step, or once a whole frame passes without a scroll. A single
 * jump (Home, End, a click in the scroll bar, a search that shortens the page) is not a fling: it
 * shows whole rows where it lands. Nor is a step of one view, as Page Down makes, also when the
 * list adjusts the scroll for a row measured above.
 */
export function useWindowFling(): boolean {
  return useSyncExternalStore(subscribe, () => flinging);
}

let flinging = false;
let longStepBefore = false;
let lastY = 0;
let settling = 0;
const listeners = new Set<() => void>();

function setFlinging(next: boolean) {
  if (flinging === next) return;
  flinging = next;
  for (const listener of listeners) listener();
}

function noteScroll(event: Event) {
  // Captured at the window, so scrolled fields and panes pass here too.
  if (event.target !== document) return;
  const step = Math.abs(window.scrollY - lastY);
  lastY = window.scrollY;
  cancelAnimationFrame(settling);
  if (step <= window.innerHeight * 1.5) {
    longStepBefore = false;
    setFlinging(false);
    return;
  }
  if (longStepBefore) setFlinging(true);
  longStepBefore = true;
  // The first callback runs in this frame; a scroll in the next one comes before the second.
  settling = requestAnimationFrame(() => {
    settling = requestAnimationFrame(() => {
      longStepBefore = false;
      setFlinging(false);
    });
  });
}

// Captured, so the state is current before the list's own scroll handler renders the new rows.
function subscribe(listener: () => void) {
  if (listeners.size === 0) {
    lastY = window.scrollY;
    window.addEventListener("scroll", noteScroll, { capture: true, passive: true });
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0) return;
    window.removeEventListener("scroll", noteScroll, { capture: true });
    cancelAnimationFrame(settling);
    flinging = false;
    longStepBefore = false;
  };
}

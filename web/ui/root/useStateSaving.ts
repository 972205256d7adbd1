import { useEffect, useRef } from "react";
import { saveAppState, type Notify } from "../../store/appState";
import type { CitationTemplate, Reference, Settings } from "../../store/types";

/** Marked in the page's performance timeline once the first screen after start-up is painted. */
export const firstScreenMark = "sorvane-first-screen";

// Long enough for the first keystrokes in the search field to find the page free.
const startupWriteBackDelayMs = 1000;

/**
 * Saves the state after every change once the start-up check has ended. The first save only
 * writes back, normalised, what was just read, and serialising a large library is slow, so it
 * waits until a moment after the first screen has been painted; a change before then is saved at
 * once.
 */
export function useStateSaving(
  recovered: boolean,
  references: Reference[],
  templates: CitationTemplate[],
  settings: Settings,
  notify: Notify,
): void {
  const startupSaveScheduled = useRef(false);
  useEffect(() => {
    if (!recovered) return;
    const save = () => saveAppState({ references, templates, settings }, notify);
    if (startupSaveScheduled.current) {
      save();
      return;
    }
    startupSaveScheduled.current = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => {
        performance.mark(firstScreenMark);
        timer = setTimeout(save, startupWriteBackDelayMs);
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [recovered, references, templates, settings, notify]);
}

import { useEffect, useRef, useState } from "react";
import {
  latestChangesStored,
  prepareAppStateSave,
  saveAppState,
  savesStored,
  writeWaitingLocalCopy,
  type Notify,
} from "../../store/appState";
import { hostClosingEvent, hostMayCloseEvent } from "../../store/hostBridge";
import type { AppState, CitationTemplate, Reference, Settings } from "../../store/types";

/** Marked in the page's performance timeline once the first screen after start-up is painted. */
export const firstScreenMark = "sorvane-first-screen";

// How long a save waits for a frame that does not come (a hidden window draws none).
const longestWaitMs = 200;
// Long enough for the first keystrokes in the search field to find the page free.
const startupWriteBackDelayMs = 1000;
// Entries a save serialises per slice; the start-up write-back does one slice per task, so a large
// library's never holds the page long.
export const saveSliceSize = 1000;
// A change's save goes on serialising in the same task for this long; a change of every entry (a
// bulk action over a large library) is then spread over tasks, so the page keeps answering.
const saveTaskBudgetMs = 8;

/**
 * Saves the state after every change once the start-up check has ended. Serialising a large
 * library takes the main thread for a while, so a save runs right after the change has been
 * painted, with the newest state when more changes came meanwhile. The first save only writes
 * back, normalised, what was just read (nothing at all when that is the very text both copies
 * hold), so it waits a moment longer and does its work a slice of entries per task; a change
 * replaces it at once. A change's save that has much to serialise is spread over tasks as well.
 * A save still waiting when the page is hidden or unloaded, or when the host is about to close the
 * window, is made at once, local storage's copy with it, and the host hears when it is stored; one
 * waiting when the root is torn down (a failed render) is dropped, as nothing is saved after such
 * a failure. When it cannot be stored, a close the user asked for keeps the window open and
 * `askToClose` puts the question; `closeWithoutSaving` then closes it. A close from the system
 * (a signal: nobody to ask) goes on once the store was tried.
 */
export function useStateSaving(
  recovered: boolean,
  references: Reference[],
  templates: CitationTemplate[],
  settings: Settings,
  notify: Notify,
  askToClose: () => void,
): { closeWithoutSaving: () => void; changesStored: () => Promise<void> } {
  const waiting = useRef<{ state: AppState; notify: Notify; stored: Array<() => void> } | undefined>(undefined);
  // Who waits for the state as the next render has it to be stored, and that render's cause.
  const storeWaiters = useRef<Array<() => void>>([]);
  const [storeRequests, setStoreRequests] = useState(0);
  const cancelWait = useRef<(() => void) | undefined>(undefined);
  const savedOnce = useRef(false);
  const firstScreenMarked = useRef(false);
  const waitingIsWriteBack = useRef(false);

  const markFirstScreen = useRef(() => {
    if (firstScreenMarked.current) return;
    firstScreenMarked.current = true;
    performance.mark(firstScreenMark);
  }).current;

  const saveWaiting = useRef(() => {
    cancelWait.current?.();
    cancelWait.current = undefined;
    const save = waiting.current;
    waiting.current = undefined;
    if (!save) return;
    savedOnce.current = true;
    markFirstScreen();
    saveAppState(save.state, save.notify);
    if (save.stored.length > 0) void savesStored().then(() => save.stored.forEach((stored) => stored()));
  }).current;

  useEffect(() => {
    if (!recovered) return;
    const writeBack = !savedOnce.current && !waiting.current;
    const stored = [...(waiting.current?.stored ?? []), ...storeWaiters.current.splice(0)];
    waiting.current = { state: { references, templates, settings }, notify, stored };
    if (cancelWait.current && !waitingIsWriteBack.current) return;
    cancelWait.current?.();
    waitingIsWriteBack.current = writeBack;
    let timer = setTimeout(saveWaiting, longestWaitMs + (writeBack ? startupWriteBackDelayMs : 0));
    // The write-back does one slice per task; a change's save as many as fit its task's budget.
    // A newer change's entries start again from the first: what was joined ahead for the older
    // ones is no use to its save, which would join it all at once, in one long task.
    const prepareFrom = (from: number, budgetMs: number, preparedFor?: readonly Reference[]) => {
      const entries = waiting.current?.state.references ?? [];
      const started = performance.now();
      let to = entries === preparedFor ? from : 0;
      do {
        prepareAppStateSave(entries, to, to + saveSliceSize);
        to += saveSliceSize;
      } while (to < entries.length && performance.now() - started < budgetMs);
      if (to >= entries.length) saveWaiting();
      else timer = setTimeout(() => prepareFrom(to, budgetMs, entries), 0);
    };
    const frame = requestAnimationFrame(() => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        markFirstScreen();
        if (writeBack) timer = setTimeout(() => prepareFrom(0, 0), startupWriteBackDelayMs);
        else prepareFrom(0, saveTaskBudgetMs);
      }, 0);
    });
    cancelWait.current = () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [recovered, references, templates, settings, notify, saveWaiting, storeRequests]);

  useEffect(() => {
    const saveNow = () => {
      saveWaiting();
      writeWaitingLocalCopy();
    };
    const saveWhenHidden = () => document.visibilityState === "hidden" && saveNow();
    // A large library's document fits only in the database, whose write the host must wait for.
    const saveBeforeClosing = (event: Event) => {
      event.preventDefault();
      saveNow();
      const answer = (close: boolean) => document.dispatchEvent(new CustomEvent(hostMayCloseEvent, { detail: close }));
      if (closingUnsaved.current) return answer(true);
      void latestChangesStored().then((stored) => {
        if (stored || !askedByUser(event)) return answer(true);
        // The host holds no window open for long; the user's answer closes it anew.
        answer(false);
        askToCloseNow.current();
      });
    };
    window.addEventListener("pagehide", saveNow);
    document.addEventListener("visibilitychange", saveWhenHidden);
    document.addEventListener(hostClosingEvent, saveBeforeClosing);
    return () => {
      window.removeEventListener("pagehide", saveNow);
      document.removeEventListener("visibilitychange", saveWhenHidden);
      document.removeEventListener(hostClosingEvent, saveBeforeClosing);
      cancelWait.current?.();
      cancelWait.current = undefined;
      waiting.current = undefined;
    };
  }, [saveWaiting]);

  const askToCloseNow = useRef(askToClose);
  askToCloseNow.current = askToClose;
  const closingUnsaved = useRef(false);
  const closeWithoutSaving = useRef(() => {
    closingUnsaved.current = true;
    window.close();
  }).current;
  const changesStored = useRef(
    () =>
      new Promise<void>((resolve) => {
        storeWaiters.current.push(resolve);
        setStoreRequests((count) => count + 1);
      }),
  ).current;
  return { closeWithoutSaving, changesStored };
}

/** A close the host asks for on the user's behalf; one without a say in it comes from the system. */
function askedByUser(event: Event): boolean {
  const detail: unknown = event instanceof CustomEvent ? event.detail : undefined;
  return !(typeof detail === "object" && detail !== null && (detail as { interactive?: unknown }).interactive === false);
}

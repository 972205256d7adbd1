import { firstScreenMark } from "./useStateSaving";

// A first screen that never comes (its render failed) does not keep the work back for good.
const longestWaitMs = 5000;

/** Runs `work` once, in the task after the first screen after start-up has been painted. */
export function afterFirstScreen(work: () => void): void {
  let done = false;
  const runOnce = () => {
    if (done) return;
    done = true;
    observer.disconnect();
    clearTimeout(timer);
    setTimeout(work, 0);
  };
  const timer = setTimeout(runOnce, longestWaitMs);
  const observer = new PerformanceObserver((marks) => {
    if (marks.getEntriesByName(firstScreenMark).length > 0) runOnce();
  });
  observer.observe({ type: "mark" });
  if (performance.getEntriesByName(firstScreenMark).length > 0) runOnce();
}

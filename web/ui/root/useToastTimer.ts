import { useEffect } from "react";

export const toastDurationMs = 2400;

/**
 * Clears the toast a fixed time after it was shown. Setting the same text again does not change
 * the state, so it does not prolong the toast; a different text restarts the time.
 */
export function useToastTimer(toast: string, showToast: (text: string) => void): void {
  useEffect(() => {
    if (toast === "") return;
    const timer = window.setTimeout(() => showToast(""), toastDurationMs);
    return () => window.clearTimeout(timer);
  }, [toast, showToast]);
}

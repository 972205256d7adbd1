import { windowScroll, type VirtualizerOptions } from "@tanstack/react-virtual";

const controlSelector = "button, input, select, textarea, a[href], [tabindex]";

/** The controls inside an element that Tab stops at, in page order. */
export function focusableControls(container: Element): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(controlSelector)].filter(
    (control) => control.tabIndex >= 0 && !(control as HTMLButtonElement).disabled && !control.hidden,
  );
}

/** The list position of the windowed row holding an element, if it is in one. */
export function rowIndexOf(element: Element | null): number | undefined {
  const text = element?.closest<HTMLElement>("[data-index]")?.dataset.index;
  return text === undefined ? undefined : Number(text);
}

/** The rendered range with further indexes kept in the page; negative ones are ignored. */
export function withIndexes(range: number[], extra: number[]): number[] {
  const missing = extra.filter((index) => index >= 0 && !range.includes(index));
  return missing.length === 0 ? range : [...range, ...missing].sort((a, b) => a - b);
}

/**
 * Scrolls the window for the list. A correction for a row measured above the view moves the window
 * by the row's change from where it stands now: the list would start it from the offset of the last
 * scroll event, undoing a scroll made since in the same frame.
 */
export const scrollWindowForList: VirtualizerOptions<Window, Element>["scrollToFn"] = (offset, options, instance) => {
  if (options.adjustments) window.scrollBy({ top: options.adjustments, behavior: options.behavior });
  else windowScroll(offset, options, instance);
};

import { useLayoutEffect, useState } from "react";

/**
 * How far below the top of the document an element starts, kept current while anything above it
 * (a preview panel, a wrapping toolbar) changes height.
 */
export function useDocumentOffset(element: HTMLElement | null): number {
  const [offset, setOffset] = useState(0);
  useLayoutEffect(() => {
    const container = element?.parentElement;
    if (!element || !container) return;
    const measure = () => setOffset(Math.round(element.getBoundingClientRect().top + window.scrollY));
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(container);
    return () => observer.disconnect();
  }, [element]);
  return offset;
}

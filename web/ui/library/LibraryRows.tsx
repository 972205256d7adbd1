import { defaultRangeExtractor, useWindowVirtualizer, type Range } from "@tanstack/react-virtual";
import { useCallback, useLayoutEffect, useMemo, useState, type FocusEvent, type KeyboardEvent } from "react";
import type { CitationTemplate, Reference } from "../../store/types";
import { useKeptDerived } from "../shared/useKeptDerived";
import { idsOf, sameIds } from "./libraryRules";
import { LibraryRow, type RowActions } from "./LibraryRow";
import { focusableControls, rowIndexOf, withIndexes } from "./rowWindow";
import { useDocumentOffset } from "./useDocumentOffset";

// A row with one line of metadata and no in-text templates; taller rows are measured as they render.
const estimatedRowHeight = 112;
const rowGap = 6;

interface FocusTarget {
  index: number;
  edge: "first" | "last";
}

interface LibraryRowsProps {
  rows: Reference[];
  inTextTemplates: CitationTemplate[];
  actions: RowActions;
}

/**
 * Every shown row in one list scrolled with the window, but only the rows in and near the view are
 * in the page. The row holding focus stays in the page wherever it is scrolled, so a memo being
 * typed (or composed by an input method) is never torn down.
 */
export function LibraryRows({ rows, inTextTemplates, actions }: LibraryRowsProps) {
  const [listElement, setListElement] = useState<HTMLElement | null>(null);
  const scrollMargin = useDocumentOffset(listElement);
  const [focusedId, setFocusedId] = useState<string | undefined>(undefined);
  const [focusTarget, setFocusTarget] = useState<FocusTarget | undefined>(undefined);
  // Kept while the same entries are shown in the same order, so an edited entry does not make the
  // window recompute every row's place.
  const ids = useKeptDerived(rows, idsOf, sameIds);
  const focusedIndex = useMemo(() => (focusedId === undefined ? -1 : ids.indexOf(focusedId)), [ids, focusedId]);
  const targetIndex = focusTarget?.index ?? -1;

  const getItemKey = useCallback((index: number) => ids[index], [ids]);
  const rangeExtractor = useCallback(
    (range: Range) => withIndexes(defaultRangeExtractor(range), [focusedIndex, targetIndex]),
    [focusedIndex, targetIndex],
  );
  const virtualizer = useWindowVirtualizer({
    count: rows.length,
    estimateSize: () => estimatedRowHeight,
    gap: rowGap,
    overscan: 6,
    scrollMargin,
    // The window's size is known at once, so the first render already holds the rows in view.
    initialRect: { width: window.innerWidth, height: window.innerHeight },
    getItemKey,
    rangeExtractor,
  });

  // A row that Tab moved into is in the page from this render on; focus it, then bring it into view.
  useLayoutEffect(() => {
    if (!focusTarget || !listElement) return;
    setFocusTarget(undefined);
    const row = listElement.querySelector(`[data-index="${focusTarget.index}"]`);
    const controls = row ? focusableControls(row) : [];
    const control = focusTarget.edge === "first" ? controls[0] : controls[controls.length - 1];
    if (!control) return;
    control.focus({ preventScroll: true });
    virtualizer.scrollToIndex(focusTarget.index, { align: "auto" });
  }, [focusTarget, listElement, virtualizer]);

  // Tab past a row's last control (Shift+Tab before its first) goes to the neighbouring row, which
  // may not be in the page yet.
  const moveAcrossRows = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey || event.nativeEvent.isComposing) return;
    const index = rowIndexOf(event.target as Element);
    const row = (event.target as Element).closest("[data-index]");
    if (index === undefined || !row) return;
    const controls = focusableControls(row);
    const edge = event.shiftKey ? controls[0] : controls[controls.length - 1];
    const next = index + (event.shiftKey ? -1 : 1);
    if (edge !== event.target || next < 0 || next >= rows.length) return;
    event.preventDefault();
    setFocusTarget({ index: next, edge: event.shiftKey ? "last" : "first" });
  };

  const trackFocus = (event: FocusEvent<HTMLElement>) => {
    const index = rowIndexOf(event.target);
    if (index !== undefined && rows[index]) setFocusedId(rows[index].id);
  };
  const forgetFocus = (event: FocusEvent<HTMLElement>) => {
    // Focus that leaves the window comes back to the same control, so only a move elsewhere counts.
    const next = event.relatedTarget;
    if (next instanceof Node && !event.currentTarget.contains(next)) setFocusedId(undefined);
  };

  return (
    <section
      ref={setListElement}
      className="libraryList libraryListV2"
      role="list"
      aria-label="文献一覧"
      style={{ height: virtualizer.getTotalSize() }}
      onKeyDown={moveAcrossRows}
      onFocus={trackFocus}
      onBlur={forgetFocus}
    >
      {virtualizer.getVirtualItems().map((item) => (
        <div
          key={item.key}
          ref={virtualizer.measureElement}
          className="libraryRowSlot"
          role="listitem"
          aria-posinset={item.index + 1}
          aria-setsize={rows.length}
          data-index={item.index}
          style={{ transform: `translateY(${item.start - scrollMargin}px)` }}
        >
          <LibraryRow reference={rows[item.index]} inTextTemplates={inTextTemplates} actions={actions} />
        </div>
      ))}
    </section>
  );
}

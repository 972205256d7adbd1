import { defaultRangeExtractor, useWindowVirtualizer, type Range } from "@tanstack/react-virtual";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type FocusEvent, type KeyboardEvent } from "react";
import type { CitationTemplate, Reference } from "../../store/types";
import { useKeptDerived } from "../shared/useKeptDerived";
import { useSettledAfterPaint } from "../shared/useSettledAfterPaint";
import { idsOf, sameIds } from "./libraryRules";
import { LibraryRow, type RowActions } from "./LibraryRow";
import { PassingRow } from "./PassingRow";
import { focusableControls, rowIndexOf, scrollWindowForList, withIndexes } from "./rowWindow";
import { useRowSlots } from "./rowSlots";
import { putRowsInListOrder } from "./rowsInListOrder";
import { useDocumentOffset } from "./useDocumentOffset";
import { useWindowFling } from "./useWindowFling";

// A row with one line of metadata and no in-text templates; taller rows are measured as they render.
const estimatedRowHeight = 112;
const rowGap = 6;
// Rows kept in the page above and below the view, so a scroll shows rows already laid out.
const rowsBeyondView = 6;
// A pause in typing longer than the gap between two keystrokes.
const listSettledMs = 300;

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
 * typed (or composed by an input method) is never torn down. Rows are keyed by slot, so the
 * elements of rows scrolled out of view show the rows scrolled into it: WebKit collects dropped
 * elements late, and new ones for every row scrolled past held a gigabyte after one scroll
 * through 20,000 entries.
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
  // Rows flung past are drawn light: a whole row for each of them took two frames at 20,000 entries.
  const flinging = useWindowFling();

  // A list that changed (a search, a filter) is drawn with the rows in view only, which halved the
  // time to the new list on screen. The rows beyond the view follow once the list has stayed the
  // same for a moment, so they do not hold up the next keystroke of a search, or at once when the
  // window scrolls, which is what they are there for.
  const [listSettled, settleList] = useSettledAfterPaint(ids, listSettledMs);
  useEffect(() => {
    if (listSettled) return;
    window.addEventListener("scroll", settleList, { passive: true });
    return () => window.removeEventListener("scroll", settleList);
  }, [listSettled, settleList]);
  const overscan = listSettled ? rowsBeyondView : 0;

  const getItemKey = useCallback((index: number) => ids[index], [ids]);
  const rangeExtractor = useCallback(
    (range: Range) => withIndexes(defaultRangeExtractor(range), [focusedIndex, targetIndex]),
    [focusedIndex, targetIndex],
  );
  const virtualizer = useWindowVirtualizer({
    count: rows.length,
    estimateSize: () => estimatedRowHeight,
    gap: rowGap,
    overscan,
    scrollMargin,
    // The window's size is known at once, so the first render already holds the rows in view.
    initialRect: { width: window.innerWidth, height: window.innerHeight },
    getItemKey,
    rangeExtractor,
    scrollToFn: scrollWindowForList,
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

  const items = virtualizer.getVirtualItems();
  const itemIds = useMemo(() => items.map((item) => ids[item.index]), [items, ids]);
  const slots = useRowSlots(itemIds);
  const bySlot = items.map((item) => ({ item, slot: slots.get(ids[item.index])! })).sort((a, b) => a.slot - b.slot);
  // React keeps the slots in slot order; the page is then brought back to list order.
  useLayoutEffect(() => {
    if (listElement) putRowsInListOrder(listElement, document.activeElement);
  });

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
      {bySlot.map(({ item, slot }) => {
        const passing = flinging && item.index !== focusedIndex && item.index !== targetIndex;
        return (
          <RowSlot
            key={slot}
            entryId={ids[item.index]}
            index={item.index}
            setSize={rows.length}
            offset={item.start - scrollMargin}
            measure={virtualizer.measureElement}
            passing={passing}
          >
            {passing ? (
              <PassingRow reference={rows[item.index]} height={item.size} />
            ) : (
              <LibraryRow reference={rows[item.index]} inTextTemplates={inTextTemplates} actions={actions} />
            )}
          </RowSlot>
        );
      })}
    </section>
  );
}

interface RowSlotProps {
  entryId: string;
  index: number;
  setSize: number;
  offset: number;
  measure: (element: HTMLElement | null) => void;
  /** Drawn light at its known size, so not measured. */
  passing: boolean;
  children: ReactNode;
}

/** One element of the list that shows whichever entry its slot holds; measured again for each. */
function RowSlot({ entryId, index, setSize, offset, measure, passing, children }: RowSlotProps) {
  const element = useRef<HTMLDivElement>(null);
  const shownEntry = useRef(entryId);
  const scrolledFields = useRef(new Set<HTMLTextAreaElement>());
  useLayoutEffect(() => {
    const slot = element.current;
    if (!slot) return;
    const noteScrolled = (event: Event) => {
      if (event.target instanceof HTMLTextAreaElement) scrolledFields.current.add(event.target);
    };
    slot.addEventListener("scroll", noteScrolled, { capture: true, passive: true });
    return () => slot.removeEventListener("scroll", noteScrolled, { capture: true });
  }, []);
  useLayoutEffect(() => {
    if (shownEntry.current === entryId || !element.current) return;
    shownEntry.current = entryId;
    // What was done to the previous entry's memo field (resized, scrolled) is not carried over.
    // Only fields that were touched: writing a scroll position lays out the page, once per row.
    for (const field of element.current.querySelectorAll("textarea")) {
      if (field.style.height !== "") field.style.removeProperty("height");
    }
    for (const field of scrolledFields.current) field.scrollTop = 0;
    scrolledFields.current.clear();
  }, [entryId]);
  useLayoutEffect(() => {
    if (!passing) measure(element.current);
  }, [index, measure, passing]);
  // Lets the list forget elements that have left the page.
  useLayoutEffect(() => () => measure(null), [measure]);
  return (
    <div
      ref={element}
      className="libraryRowSlot"
      role="listitem"
      aria-posinset={index + 1}
      aria-setsize={setSize}
      data-index={index}
      style={{ transform: `translateY(${offset}px)` }}
    >
      {children}
    </div>
  );
}

/**
 * Puts the list's row elements (children with `data-index`) in the page in list order, moving as few
 * as it can and never the one that holds focus: a moved element loses focus, and with it a memo's
 * caret and an input method's conversion. Rows keep their slot's element as they scroll, so the
 * order in the page drifts from the list's; Tab, reading order and text selection follow the page.
 */
export function putRowsInListOrder(list: Element, focused: Element | null): void {
  const rows = [...list.children].filter((child): child is HTMLElement => child instanceof HTMLElement && child.dataset.index !== undefined);
  const ordered = [...rows].sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index));
  if (ordered.every((row, at) => row === rows[at])) return;
  const placeOf = new Map(rows.map((row, at) => [row, at]));
  const pinned = focused === null ? undefined : ordered.find((row) => row.contains(focused));
  const staying = pinned === undefined ? longestInPlace(ordered, placeOf) : inPlaceAround(pinned, ordered, placeOf);
  // From the end, each row that moves goes just before the row that must follow it.
  let next: Element | null = rows[rows.length - 1].nextElementSibling;
  for (let at = ordered.length - 1; at >= 0; at--) {
    const row = ordered[at];
    if (!staying.has(row)) list.insertBefore(row, next);
    next = row;
  }
}

/** The rows on either side of the pinned one that can stay, with the pinned one. */
function inPlaceAround(pinned: HTMLElement, ordered: HTMLElement[], placeOf: Map<HTMLElement, number>): Set<HTMLElement> {
  const at = ordered.indexOf(pinned);
  const pinnedPlace = placeOf.get(pinned)!;
  const before = ordered.slice(0, at).filter((row) => placeOf.get(row)! < pinnedPlace);
  const after = ordered.slice(at + 1).filter((row) => placeOf.get(row)! > pinnedPlace);
  return new Set([...longestInPlace(before, placeOf), pinned, ...longestInPlace(after, placeOf)]);
}

/** The longest run of rows, in list order, whose places in the page already rise (the rows left unmoved). */
function longestInPlace(ordered: HTMLElement[], placeOf: Map<HTMLElement, number>): Set<HTMLElement> {
  // A few dozen rows at most: the quadratic search is plenty.
  const length = ordered.map(() => 1);
  const previous = ordered.map(() => -1);
  let best = -1;
  for (let i = 0; i < ordered.length; i++) {
    for (let j = 0; j < i; j++) {
      if (placeOf.get(ordered[j])! < placeOf.get(ordered[i])! && length[j] + 1 > length[i]) {
        length[i] = length[j] + 1;
        previous[i] = j;
      }
    }
    if (best === -1 || length[i] > length[best]) best = i;
  }
  const staying = new Set<HTMLElement>();
  for (let i = best; i !== -1; i = previous[i]) staying.add(ordered[i]);
  return staying;
}

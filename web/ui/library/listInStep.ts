import { useRef } from "react";
import type { Reference } from "../../store/types";
import { sameIds } from "./libraryRules";

/** The reference list worked out from an order and the selected entries, in library order. */
export interface ListInStep {
  order: readonly string[];
  selected: readonly Reference[];
  /** The order kept in step with the selection. */
  synced: string[];
  /** The selected entries in that order. */
  entries: Reference[];
  /** Where each of those entries stands among the selected ones. */
  places: number[];
  /** Each selected entry's place by id, once the order asked for a look-up. */
  placeOf?: Readonly<Record<string, number>>;
}

function sameIdsInOrder(kept: readonly Reference[], next: readonly Reference[]): boolean {
  if (kept.length !== next.length) return false;
  for (let index = 0; index < kept.length; index++) if (kept[index].id !== next[index].id) return false;
  return true;
}

// A plain dictionary: WebKit built a Map of 20,000 ids three times slower once a few had been made.
function placesById(selected: readonly Reference[]): Record<string, number> {
  const placeOf: Record<string, number> = Object.create(null);
  for (let place = 0; place < selected.length; place++) placeOf[selected[place].id] = place;
  return placeOf;
}

/** The places already in the list's order, then those of the selected entries not among them, in library order. */
function placesInStep(known: readonly number[], count: number): number[] {
  const named = new Uint8Array(count);
  const places = [...known];
  for (const place of known) named[place] = 1;
  for (let place = 0; place < count; place++) if (named[place] === 0) places.push(place);
  return places;
}

/** Places among the selected entries of the order's names that are still selected, in its order. */
function placesNamed(from: readonly string[], placeOf: Readonly<Record<string, number>>): number[] {
  const places: number[] = [];
  for (const id of from) {
    const place = placeOf[id];
    if (place !== undefined) places.push(place);
  }
  return places;
}

/**
 * Where each entry selected before stands among those selected now, when all of them still are
 * (more were selected among them); undefined otherwise. Both are in library order, so one walk
 * finds them without a look-up by id.
 */
function placesAmongMore(before: readonly Reference[], after: readonly Reference[]): Int32Array | undefined {
  if (after.length < before.length) return undefined;
  const placeOf = new Int32Array(before.length);
  let found = 0;
  for (let place = 0; place < after.length && found < before.length; place++) {
    if (after[place].id === before[found].id) placeOf[found++] = place;
  }
  return found === before.length ? placeOf : undefined;
}

/**
 * The reference list for an order and the selected entries, from the one worked out last: a change
 * of the selection starts from the order last shown (so an entry selected again goes to the end), a
 * new order from itself. Entries are looked up by id only when the order asks for it: maps of
 * 20,000 selected entries took much of a bulk action's time, which leaves the order as it was.
 */
export function listInStep(order: readonly string[], selected: readonly Reference[], kept?: ListInStep): ListInStep {
  if (kept?.order === order) {
    if (kept.selected === selected) return kept;
    // The same entries are selected and some of them changed: the list keeps its order, and the
    // entries their places.
    if (sameIdsInOrder(kept.selected, selected)) {
      return { ...kept, selected, entries: kept.places.map((place) => selected[place]) };
    }
  }
  const from = kept?.order === order ? kept.synced : order;
  if (sameIds(from, selected)) {
    return { order, selected, synced: from as string[], entries: selected as Reference[], places: selected.map((_, place) => place) };
  }
  // Entries selected on top of the shown list (every entry, a tag's) keep their places in it.
  const amongMore = kept?.order === order ? placesAmongMore(kept.selected, selected) : undefined;
  if (kept && amongMore) {
    const places = placesInStep(kept.places.map((place) => amongMore[place]), selected.length);
    return { order, selected, synced: places.map((place) => selected[place].id), places, entries: places.map((place) => selected[place]) };
  }
  // A reorder keeps the selection, and with it the look-up.
  const placeOf = (kept?.selected === selected && kept.placeOf) || placesById(selected);
  const places = placesInStep(placesNamed(from, placeOf), selected.length);
  // An order already in step stays the same array, so a reordered list is not rebuilt once more.
  const inStep = places.length === from.length && places.every((place, at) => selected[place].id === from[at]);
  const synced = inStep ? (from as string[]) : places.map((place) => selected[place].id);
  return { order, selected, synced, places, placeOf, entries: places.map((place) => selected[place]) };
}

/**
 * The reference list kept in step with the selection as it renders, rather than stored back from
 * an effect, which would render the screen once more after every change of the selection.
 */
export function useListInStep(order: readonly string[], selected: readonly Reference[]): ListInStep {
  const kept = useRef<ListInStep | undefined>(undefined);
  kept.current = listInStep(order, selected, kept.current);
  return kept.current;
}

import type { Reference } from "../../store/types";
import { authorText, referenceLabel } from "../shared/referenceText";

/**
 * What a row shows while the list is flung past it: its title and authors in the row's frame, at
 * the size the row was measured (or estimated) at, so nothing moves when the whole row comes back.
 */
export function PassingRow({ reference, height }: { reference: Reference; height: number }) {
  return (
    <div className="passingRow" style={{ height }}>
      <b>{referenceLabel(reference)}</b>
      <span>{authorText(reference.authors) || "著者未設定"}</span>
    </div>
  );
}

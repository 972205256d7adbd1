/** A visible "×" that assistive technology skips; the button carries the label. */
export function CloseMark() {
  return (
    <span className="visibleCloseMark" aria-hidden="true">
      ×
    </span>
  );
}

import type { KeyboardEvent } from "react";

/**
 * Whether a key press belongs to an input method's conversion. WebKit delivers the Enter that ends a
 * conversion after compositionend, with isComposing already false but key code 229.
 */
export function isComposingKey(event: KeyboardEvent): boolean {
  return event.nativeEvent.isComposing || event.nativeEvent.keyCode === 229;
}

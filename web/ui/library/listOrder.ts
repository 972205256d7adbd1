export type DropPosition = "before" | "after";

/** The order with the dragged id moved next to the target; unchanged when either is missing or they are the same. */
export function moveInOrder(order: string[], draggedId: string, targetId: string, position: DropPosition): string[] {
  if (draggedId === "" || draggedId === targetId) return order;
  // Few passes over the order: a reference list may hold tens of thousands of entries.
  const rest = order.filter((id) => id !== draggedId);
  const targetIndex = rest.length === order.length ? -1 : rest.indexOf(targetId);
  if (targetIndex < 0) return order;
  rest.splice(position === "before" ? targetIndex : targetIndex + 1, 0, draggedId);
  return rest;
}

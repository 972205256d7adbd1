export type DropPosition = "before" | "after";

/** The order with the dragged id moved next to the target; unchanged when either is missing or they are the same. */
export function moveInOrder(order: string[], draggedId: string, targetId: string, position: DropPosition): string[] {
  if (draggedId === "" || draggedId === targetId || !order.includes(draggedId)) return order;
  const rest = order.filter((id) => id !== draggedId);
  const targetIndex = rest.indexOf(targetId);
  if (targetIndex < 0) return order;
  const insertAt = position === "before" ? targetIndex : targetIndex + 1;
  return [...rest.slice(0, insertAt), draggedId, ...rest.slice(insertAt)];
}

export function sameOrder(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, index) => id === b[index]);
}

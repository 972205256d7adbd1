/** Resolves in a task of its own, so that the page may draw and answer input in between. */
export const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

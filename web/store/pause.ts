/** Resolves after `ms`, in a task of its own. */
export const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Resolves in a task of its own, so that the page may draw and answer input in between. */
export const nextTask = () => pause(0);

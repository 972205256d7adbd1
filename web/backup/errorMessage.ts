/**
 * The failure's own message, or the fallback when it carries none. Read by shape, since errors
 * raised by the web view (DOMException) are not Error objects in every runtime.
 */
export function errorMessage(error: unknown, fallback: string): string {
  const message = (error as { message?: unknown } | null | undefined)?.message;
  return typeof message === "string" && message !== "" ? message : fallback;
}

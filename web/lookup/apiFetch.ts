import { hostBridge } from "../store/hostBridge";
import type { ApiResponse } from "../store/types";

export const apiFetchTimeoutMs = 10000;

/**
 * Fetches a look-up path or URL. Inside the host, "/api/" paths go to the native proxy and its
 * answer becomes the response; everything else uses plain fetch, aborted if no response head
 * arrives within the time-out.
 */
export async function apiFetch(
  input: string | URL,
  init: RequestInit = {},
  timeoutMs: number = apiFetchTimeoutMs,
): Promise<Response> {
  const path = typeof input === "string" ? input : input.href;
  const bridge = hostBridge();
  if (bridge && path.startsWith("/api/")) {
    const answer = (await bridge.invoke("api_get", { path })) as ApiResponse;
    // Throws for statuses that cannot carry a body (204, 205, 304, outside 200–599).
    return new Response(answer.body, { status: answer.status, headers: { "Content-Type": answer.contentType } });
  }
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    return await fetch(input, { ...init, signal: controller.signal });
  } finally {
    clearTimeout(timer);
  }
}

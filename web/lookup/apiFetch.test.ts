import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { ApiResponse } from "../store/types";
import { apiFetch } from "./apiFetch";

function installBridge(answer: (path: string) => ApiResponse | Promise<ApiResponse>) {
  const invoke = vi.fn(async (command: string, args: Record<string, unknown>) => {
    expect(command).toBe("api_get");
    return answer(args.path as string);
  });
  vi.stubGlobal("window", { __SORVANE_BRIDGE__: { invoke } });
  return invoke;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("inside the host", () => {
  it("sends the path unchanged to api_get and turns the answer into a response", async () => {
    const invoke = installBridge(() => ({ status: 502, contentType: "text/plain; charset=utf-8", body: "upstream failed" }));
    const response = await apiFetch("/api/ndl?title=x&cnt=20", { method: "POST", headers: { "X-Test": "1" } }, 1);
    expect(invoke).toHaveBeenCalledWith("api_get", { path: "/api/ndl?title=x&cnt=20" });
    expect(response.status).toBe(502);
    expect(response.ok).toBe(false);
    expect(response.statusText).toBe("");
    expect([...response.headers]).toEqual([["content-type", "text/plain; charset=utf-8"]]);
    expect(await response.text()).toBe("upstream failed");
  });

  it("reads a JSON body and keeps an empty content type as an empty header", async () => {
    installBridge(() => ({ status: 200, contentType: "", body: '{"items":[1]}' }));
    const response = await apiFetch("/api/crossref?query=a");
    expect(response.headers.get("content-type")).toBe("");
    expect(await response.json()).toEqual({ items: [1] });
  });

  it.each([204, 205, 304, 199, 600])("rejects an answer with status %d, which cannot carry a body", async (status) => {
    installBridge(() => ({ status, contentType: "text/plain", body: "" }));
    await expect(apiFetch("/api/ndl?title=x")).rejects.toBeInstanceOf(Error);
  });

  it("passes on the bridge's rejection", async () => {
    vi.stubGlobal("window", { __SORVANE_BRIDGE__: { invoke: () => Promise.reject("path refused") } });
    await expect(apiFetch("/api/x")).rejects.toBe("path refused");
  });

  it("runs no time-out of its own", async () => {
    vi.useFakeTimers();
    try {
      installBridge(() => new Promise((resolve) => setTimeout(() => resolve({ status: 200, contentType: "text/plain", body: "late" }), 15000)));
      const pending = apiFetch("/api/jstage?title=x");
      await vi.advanceTimersByTimeAsync(15000);
      expect(await (await pending).text()).toBe("late");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("plain fetch", () => {
  let server: Server;
  let origin: string;
  const openSockets = new Set<import("node:net").Socket>();

  beforeAll(async () => {
    server = createServer((request, response) => {
      if (request.url === "/slow-head") {
        setTimeout(() => response.writeHead(200).end("too late"), 1000);
      } else if (request.url === "/slow-body") {
        response.writeHead(200, { "Content-Type": "text/plain" });
        response.write("first ");
        setTimeout(() => response.end("second"), 400);
      } else {
        response.writeHead(200, { "Content-Type": "text/plain" }).end(`${request.method} ${request.url}`);
      }
    });
    server.on("connection", (socket) => {
      openSockets.add(socket);
      socket.on("close", () => openSockets.delete(socket));
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });

  afterAll(async () => {
    openSockets.forEach((socket) => socket.destroy());
    await new Promise((resolve) => server.close(resolve));
  });

  it("takes absolute URLs and URL objects to fetch even inside the host, with the caller's options", async () => {
    const invoke = installBridge(() => ({ status: 200, contentType: "", body: "" }));
    expect(await (await apiFetch(`${origin}/api/ndl?x=1`, { method: "PUT" })).text()).toBe("PUT /api/ndl?x=1");
    expect(await (await apiFetch(new URL(`${origin}/plain`))).text()).toBe("GET /plain");
    expect(invoke).not.toHaveBeenCalled();
  });

  it("sends a path not under /api/ inside the host to fetch", async () => {
    installBridge(() => ({ status: 200, contentType: "", body: "" }));
    const fetchSpy = vi.fn(async () => new Response("file"));
    vi.stubGlobal("fetch", fetchSpy);
    expect(await (await apiFetch("fonts/a.woff2")).text()).toBe("file");
    expect(fetchSpy).toHaveBeenCalledWith("fonts/a.woff2", expect.objectContaining({ signal: expect.any(AbortSignal) }));
  });

  it("aborts when the response head is late", async () => {
    await expect(apiFetch(`${origin}/slow-head`, {}, 200)).rejects.toMatchObject({ name: "AbortError" });
  });

  it("drops a signal given by the caller", async () => {
    const response = await apiFetch(`${origin}/plain`, { signal: AbortSignal.abort() });
    expect(await response.text()).toBe("GET /plain");
  });

  it("reads a slow body to the end once the head has arrived in time", async () => {
    const response = await apiFetch(`${origin}/slow-body`, {}, 200);
    expect(await response.text()).toBe("first second");
  });

  it("passes on a network failure", async () => {
    await expect(apiFetch("http://127.0.0.1:1/unreachable")).rejects.toBeInstanceOf(TypeError);
  });
});

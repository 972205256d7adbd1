// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from "vitest";

// The module keeps the revision of the running app, so each test starts it afresh.
async function freshAppState() {
  vi.resetModules();
  return import("./appState");
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  localStorage.clear();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  delete window.__SORVANE_BRIDGE__;
  consoleError.mockRestore();
});

it("outside the host saves to local storage only, without logging", async () => {
  const { loadAppState, saveAppState, stateStorageKey } = await freshAppState();
  const state = loadAppState();
  expect(state.references).toEqual([]);
  expect(state.templates.map((t) => t.id)).toEqual(["jp", "apa", "min", "cite", "cite-page"]);
  saveAppState(state);
  expect(localStorage.getItem(stateStorageKey)).toBe(JSON.stringify(state));
  expect(consoleError).not.toHaveBeenCalled();
});

it("inside the host, the database row ends with the local-storage text after quick changes", async () => {
  const rows = new Map<string, string>();
  window.__SORVANE_BRIDGE__ = {
    invoke: async (command, args) => {
      if (command === "plugin:sql|execute") {
        await new Promise((resolve) => setTimeout(resolve, 2));
        // Only whole writes of the three rows; a splice changes nothing here, so the whole follows.
        if (!String(args.query).startsWith("INSERT INTO app_settings (key, value) VALUES ($1, $2), ($3, $4), ($5, $6)")) return {};
        const values = args.values as string[];
        for (let i = 0; i < 6; i += 2) rows.set(values[i], values[i + 1]);
      }
      if (command === "plugin:sql|select") return [...rows].map(([key, value]) => ({ key, value }));
      return "sqlite:sorvane.db";
    },
  };
  const { loadAppState, saveAppState, recoverFromMirror, stateStorageKey, stateRevisionKey } = await freshAppState();
  const state = loadAppState();
  await expect(recoverFromMirror()).resolves.toBeUndefined();
  for (let i = 0; i < 30; i++) saveAppState({ ...state, settings: { ...state.settings, crossrefMailto: `m${i}@example.org` } });
  await vi.waitFor(() => expect(rows.get("application_state")).toBe(localStorage.getItem(stateStorageKey)));
  expect(rows.get("application_state_revision")).toBe(localStorage.getItem(stateRevisionKey));
  expect(JSON.parse(rows.get("application_state")!).settings.crossrefMailto).toBe("m29@example.org");

  // A restart after local storage lost the last change takes the mirror's newer document.
  localStorage.setItem(stateRevisionKey, "3");
  localStorage.setItem(stateStorageKey, JSON.stringify(state));
  const restarted = await freshAppState();
  restarted.loadAppState();
  const recovered = await restarted.recoverFromMirror();
  expect(recovered?.settings.crossrefMailto).toBe("m29@example.org");
});

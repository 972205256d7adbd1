import { afterEach, describe, expect, it, vi } from "vitest";
import { createStatePersistence } from "./statePersistence";

function loggedText(calls: unknown[][]): string {
  return calls
    .flat()
    .map((argument) => (argument instanceof Error ? `${argument.name}: ${argument.message}` : String(argument)))
    .join("\n");
}

afterEach(() => vi.restoreAllMocks());

describe("a damaged document in the database mirror", () => {
  it("is logged without the parser quoting its settings", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const damaged = '{"references":[],"templates":[],"settings":{"ocrThreshold":180,"ciniiAppId":secret-app-id-4711}}';
    const persistence = createStatePersistence({
      storage: { getItem: () => null, setItem: () => {} },
      insideHost: () => true,
      mirror: () => {},
      readMirror: async () => ({ text: damaged, revision: 3 }),
      adoptMirror: () => {},
      keepInDatabase: async () => {},
      guardMirror: () => {},
      problems: { report: () => {}, clear: () => {} },
      keepMirrorAsideBeforeWriting: () => {},
    });
    persistence.load();
    expect(await persistence.recoverFromMirror()).toBeUndefined();
    const logged = loggedText(consoleError.mock.calls);
    expect(logged).toContain("データベースの保存データを読めませんでした");
    expect(logged).not.toContain("secret-app");
  });
});

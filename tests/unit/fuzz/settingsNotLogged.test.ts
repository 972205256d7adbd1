import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createDefaultAppState } from "../../../web/store/stateDocument";
import { createStatePersistence } from "../../../web/store/statePersistence";
import { fc } from "./fcSetup";
import { mutated } from "./xmlText";

const web = resolve(__dirname, "../../../web");

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

/** The argument text of every console call: from "console.x(" to its closing parenthesis. */
function consoleCalls(text: string): string[] {
  const calls: string[] = [];
  for (const match of text.matchAll(/console\.\w+\(/g)) {
    let depth = 1;
    let end = match.index + match[0].length;
    while (end < text.length && depth > 0) {
      if (text[end] === "(") depth += 1;
      else if (text[end] === ")") depth -= 1;
      end += 1;
    }
    calls.push(text.slice(match.index, end));
  }
  return calls;
}

const settingNames = /settings|ciniiAppId|crossrefMailto|appId|mailto|queryPath|path\b/i;

describe("settings never reach the console", () => {
  it("no console call of the interface is handed the settings, the CiNii id, the contact address or a query path", () => {
    const offending = sourceFiles(web).flatMap((file) =>
      consoleCalls(readFileSync(file, "utf8"))
        .filter((call) => settingNames.test(call))
        .map((call) => `${relative(web, file)}: ${call}`),
    );
    expect(offending).toEqual([]);
  });

  it("the scan sees calls across lines and with nested parentheses", () => {
    const text = 'console.error(\n  "x",\n  describe(settings.ciniiAppId),\n);\nconsole.warn(f(g()), "y");';
    expect(consoleCalls(text)).toEqual(['console.error(\n  "x",\n  describe(settings.ciniiAppId),\n)', 'console.warn(f(g()), "y")']);
  });
});

const appId = "secret-app-id-4711";
const mailto = "secret-contact@example.org";

function loggedText(calls: unknown[][]): string {
  return calls
    .flat()
    .map((argument) => (argument instanceof Error ? `${argument.name}: ${argument.message} ${argument.stack ?? ""}` : String(argument)))
    .join("\n");
}

afterEach(() => vi.restoreAllMocks());

describe("the stored document's failure paths", () => {
  it("log nothing of the settings, whatever damage the local or mirrored document has", async () => {
    const state = createDefaultAppState();
    state.settings = { ...state.settings, ciniiAppId: appId, crossrefMailto: mailto };
    const document = JSON.stringify(state);
    // Damage near the settings, where a parser's message would quote them.
    const settingsAt = document.indexOf('"settings"');
    const damaged = mutated(document.slice(settingsAt)).map((tail) => document.slice(0, settingsAt) + tail);
    await fc.assert(
      fc.asyncProperty(fc.oneof(damaged, mutated(document)), damaged, fc.boolean(), async (localText, mirroredText, storageRefuses) => {
        const spies = (["error", "warn", "log", "info", "debug"] as const).map((level) =>
          vi.spyOn(console, level).mockImplementation(() => {}),
        );
        try {
          const persistence = createStatePersistence({
            storage: {
              getItem: (key) => (key.endsWith("-revision") ? "1" : localText),
              setItem: () => {
                if (storageRefuses) throw new DOMException("quota", "QuotaExceededError");
              },
            },
            insideHost: () => true,
            mirror: () => {},
            readMirror: async () => ({ text: mirroredText, revision: 9 }),
            adoptMirror: () => {},
            keepInDatabase: async () => {},
            guardMirror: () => {},
            problems: { report: () => {}, clear: () => {} },
            keepMirrorAsideBeforeWriting: () => {},
          });
          const loaded = persistence.load();
          await persistence.recoverFromMirror();
          persistence.save(loaded);
          const logged = loggedText(spies.flatMap((spy) => spy.mock.calls));
          expect(logged).not.toContain("secret");
        } finally {
          spies.forEach((spy) => spy.mockRestore());
        }
      }),
    );
  });
});

// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createStateRowWriter, parseRevision, prepareMirrorRead, readMirroredState } from "./databaseMirror";
import { textSha384Hex } from "./hashFile";

type Call = [string, Record<string, unknown>];

function installBridge(answer: (command: string, args: Record<string, unknown>) => unknown) {
  const calls: Call[] = [];
  window.__SORVANE_BRIDGE__ = {
    invoke: async (command, args) => {
      calls.push([command, args]);
      return answer(command, args);
    },
  };
  return calls;
}

afterEach(() => {
  delete window.__SORVANE_BRIDGE__;
});

describe("a state row writer's first run", () => {
  it("loads the database, upserts the document, its revision and the writer in one statement, then closes", async () => {
    const calls = installBridge((command) => (command === "plugin:sql|load" ? "sqlite:sorvane.db" : { rowsAffected: 3, lastInsertId: 0 }));
    await createStateRowWriter().write({ text: '{"references":[]}', revision: 7 });
    expect(calls).toEqual([
      ["plugin:sql|load", { db: "sqlite:sorvane.db" }],
      [
        "plugin:sql|execute",
        {
          db: "sqlite:sorvane.db",
          query: "INSERT INTO app_settings (key, value) VALUES ($1, $2), ($3, $4), ($5, $6) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
          values: ["application_state", '{"references":[]}', "application_state_revision", "7", "application_state_writer", expect.stringMatching(/^[0-9a-f]{32}$/)],
        },
      ],
      ["plugin:sql|close", {}],
    ]);
  });

  it("fails without closing when the statement fails", async () => {
    const calls = installBridge((command) => {
      if (command === "plugin:sql|execute") throw "database is locked";
      return "sqlite:sorvane.db";
    });
    await expect(createStateRowWriter().write({ text: "{}", revision: 1 })).rejects.toBe("database is locked");
    expect(calls.map(([command]) => command)).toEqual(["plugin:sql|load", "plugin:sql|execute"]);
  });
});

describe("a state row writer's large run", () => {
  it("sends a document of megabytes in a task after the one that made it", async () => {
    const calls = installBridge((command) => (command === "plugin:sql|load" ? "sqlite:sorvane.db" : { rowsAffected: 3, lastInsertId: 0 }));
    const writing = createStateRowWriter().write({ text: "文".repeat(1 << 21), revision: 1 });
    for (let turn = 0; turn < 10; turn++) await Promise.resolve();
    expect(calls.map(([command]) => command)).toEqual(["plugin:sql|load"]);
    await writing;
    expect(calls.map(([command]) => command)).toEqual(["plugin:sql|load", "plugin:sql|execute", "plugin:sql|close"]);
  });
});

describe("readMirroredState", () => {
  it("reads the document, its revision and its writer with a select", async () => {
    const calls = installBridge((command) =>
      command === "plugin:sql|select"
        ? [
            { key: "application_state_revision", value: "12" },
            { key: "application_state_writer", value: "ab12" },
            { key: "application_state", value: "{}" },
          ]
        : "sqlite:sorvane.db",
    );
    await expect(readMirroredState()).resolves.toStrictEqual({ text: "{}", revision: 12, writer: "ab12" });
    expect(calls[1]).toEqual([
      "plugin:sql|select",
      {
        db: "sqlite:sorvane.db",
        query: expect.stringMatching(/^SELECT key, .* FROM app_settings WHERE key IN \(\$1, \$2, \$3\)$/),
        values: ["application_state", "application_state_revision", "application_state_writer", null],
      },
    ]);
  });

  it("sends the load, the select and the close together, before any answer has come", async () => {
    const calls: string[] = [];
    const answers: Array<() => void> = [];
    window.__SORVANE_BRIDGE__ = {
      invoke: (command) => {
        calls.push(command);
        const answer = command === "plugin:sql|select" ? [{ key: "application_state", value: "{}" }] : "sqlite:sorvane.db";
        return new Promise((resolve) => answers.push(() => resolve(answer)));
      },
    };
    const reading = readMirroredState();
    await Promise.resolve();
    expect(calls).toEqual(["plugin:sql|load", "plugin:sql|select", "plugin:sql|close"]);
    answers.forEach((answer) => answer());
    await expect(reading).resolves.toEqual({ text: "{}", revision: 0 });
  });

  it.each([
    ["the text it was made for, at once, in the same task", "{}", true],
    ["another text, after digesting that one", "{\"references\":[]}", false],
  ])("with a digest made ahead, reads for %s", async (_, known, atOnce) => {
    const calls = installBridge((command) => (command === "plugin:sql|select" ? [] : "sqlite:sorvane.db"));
    await prepareMirrorRead("{}");
    const reading = readMirroredState(known);
    expect(calls.length > 0).toBe(atOnce);
    await reading;
    expect(calls[1][1].values).toEqual(["application_state", "application_state_revision", "application_state_writer", await textSha384Hex(known)]);
  });

  it("fails when the database cannot be opened, the select failing with it", async () => {
    installBridge((command) => {
      if (command !== "plugin:sql|close") throw "unable to open database file";
      return true;
    });
    await expect(readMirroredState()).rejects.toBe("unable to open database file");
  });

  it.each<[string, unknown[], unknown]>([
    ["no rows", [], undefined],
    ["an empty document", [{ key: "application_state", value: "" }], undefined],
    ["a document from before revisions", [{ key: "application_state", value: "{}" }], { text: "{}", revision: 0 }],
  ])("gives %s", async (_, rows, expected) => {
    installBridge((command) => (command === "plugin:sql|select" ? rows : "db"));
    await expect(readMirroredState()).resolves.toEqual(expected);
  });
});

it.each<[unknown, number]>([["3", 3], ["0", 0], ["-1", 0], ["1.5", 0], ["", 0], [undefined, 0], [5, 0], ["99999999999999999999", 0]])(
  "parseRevision(%j) = %d",
  (value, expected) => expect(parseRevision(value)).toBe(expected),
);

it("hands each save to the shared mirror, which ends with the latest text", async () => {
  vi.resetModules();
  const { mirrorStateToDatabase } = await import("./databaseMirror");
  const written: unknown[] = [];
  installBridge(async (command, args) => {
    if (command === "plugin:sql|execute") {
      await new Promise((resolve) => setTimeout(resolve, 5));
      // This database never reports a changed row, so every run ends by writing the whole text.
      if (String(args.query).startsWith("INSERT")) written.push((args.values as unknown[])[1]);
    }
    return "db";
  });
  await Promise.all(Array.from({ length: 20 }, (_, i) => mirrorStateToDatabase(`text-${i}`, i + 1)));
  expect(written.at(-1)).toBe("text-19");
  expect(written.length).toBeLessThan(20);
});

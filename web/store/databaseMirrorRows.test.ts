// @vitest-environment jsdom
// The document row as a real SQLite file (the system's library, reached through python3 as the
// end-to-end tests do) holds it after edits, failures, restarts and another program's writes.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createStateRowWriter, OtherWriterError, readMirroredState, unsavedRowKeyPrefix } from "./databaseMirror";
import { createReference } from "./reference";
import { createDefaultAppState } from "./stateDocument";
import { createStateSerializer } from "./stateSerializer";
import type { AppState, Reference } from "./types";

const runSql = `
import hashlib, json, sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
# As the host's connections have it.
db.create_function("sha384", 1, lambda text: None if text is None else hashlib.sha384(text.encode()).digest(), deterministic=True)
db.execute("CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
for line in sys.stdin:
    request = json.loads(line)
    named = {str(i + 1): v for i, v in enumerate(request["values"])}
    cursor = db.execute(request["query"], named)
    print(json.dumps(cursor.fetchall() if request["select"] else cursor.rowcount), flush=True)
`;

let folder: string;
let python: ChildProcessWithoutNullStreams;
let answers: Array<(line: string) => void> = [];

/** Runs one statement on the file: the rows of a select, else the number of rows it changed. */
function sql(query: string, values: unknown[] = [], select = false): Promise<unknown> {
  return new Promise((resolve) => {
    answers.push((line) => resolve(JSON.parse(line)));
    python.stdin.write(`${JSON.stringify({ query, values, select })}\n`);
  });
}

const storedRows = async () => Object.fromEntries((await sql("SELECT key, value FROM app_settings", [], true)) as Array<[string, string]>);

interface Bridge {
  statements: Array<{ query: string; values: unknown[] }>;
  /** The next statement fails: before it runs, or after it ran with its answer lost. */
  failNext?: "before" | "after";
}

function installBridge(): Bridge {
  const bridge: Bridge = { statements: [] };
  window.__SORVANE_BRIDGE__ = {
    invoke: async (command, args) => {
      if (command === "plugin:sql|select") {
        const { query, values } = args as { query: string; values: unknown[] };
        const rows = (await sql(query, values, true)) as Array<[string, unknown]>;
        return rows.map(([key, value]) => ({ key, value }));
      }
      if (command !== "plugin:sql|execute") return "sqlite:sorvane.db";
      const { query, values } = args as { query: string; values: unknown[] };
      bridge.statements.push({ query, values });
      const failure = bridge.failNext;
      bridge.failNext = undefined;
      if (failure === "before") throw "database is locked";
      const rowsAffected = await sql(query, values);
      if (failure === "after") throw "the answer was lost";
      return { rowsAffected, lastInsertId: 0 };
    },
  };
  return bridge;
}

beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), "sorvane-rows-"));
  python = spawn("python3", ["-c", runSql, join(folder, "sorvane.db")]);
  answers = [];
  let received = "";
  python.stdout.setEncoding("utf8").on("data", (chunk: string) => {
    received += chunk;
    for (let end = received.indexOf("\n"); end >= 0; end = received.indexOf("\n")) {
      answers.shift()?.(received.slice(0, end));
      received = received.slice(end + 1);
    }
  });
  python.stderr.setEncoding("utf8").on("data", (text: string) => console.error(text));
});
afterEach(async () => {
  delete window.__SORVANE_BRIDGE__;
  python.stdin.end();
  await new Promise((done) => python.once("close", done));
  rmSync(folder, { recursive: true, force: true });
});

// Titles with characters outside the basic plane: offsets into the stored text count them as one.
const entry = (index: number): Reference => ({ ...createReference(), id: `id-${index}`, title: `𠮷野家の研究 ${index}` });
const library = (count: number): AppState => ({ ...createDefaultAppState(), references: Array.from({ length: count }, (_, i) => entry(i)) });
const withMemo = (state: AppState, index: number, memo: string): AppState => ({
  ...state,
  references: state.references.map((reference, i) => (i === index ? { ...reference, memo } : reference)),
});

type Step =
  | { edit: (state: AppState) => AppState }
  | { fail: "before" | "after"; edit: (state: AppState) => AppState }
  | { restart: true }
  | { restartAdopting: true }
  | { otherProgram: (rows: Record<string, string>) => Array<[string, string]> }
  | { secondProgramEdits: (state: AppState) => AppState };

/** A program started on the file that takes the rows it reads as its own, as start-up does. */
async function startAdopting(state: AppState) {
  const write = createStateRowWriter();
  const rows = await storedRows();
  const read = { text: rows.application_state, revision: Number(rows.application_state_revision), writer: rows.application_state_writer };
  const { pieces, lengths } = createStateSerializer()(state);
  write.adopt(pieces, read, lengths);
  return write;
}

it.each<[string, Step[]]>([
  [
    "edits in the first, middle and last block, growing and shrinking the text",
    [
      { edit: (s) => withMemo(s, 5, "𩸽と𠀋、長いメモ".repeat(20)) },
      { edit: (s) => withMemo(s, 300, "中") },
      // Written by JSON as an escape of six characters.
      { edit: (s) => withMemo(s, 301, "孤\uD842立") },
      { edit: (s) => withMemo(s, 599, "末尾🙂") },
      { edit: (s) => withMemo(s, 5, "") },
      { edit: (s) => ({ ...s, settings: { ...s.settings, ocrMode: "off" } }) },
    ],
  ],
  [
    "entries added first, removed in the middle, and every entry removed",
    [
      { edit: (s) => ({ ...s, references: [entry(1000), ...s.references] }) },
      { edit: (s) => ({ ...s, references: s.references.filter((_, i) => i !== 280) }) },
      { edit: (s) => ({ ...s, references: [] }) },
      { edit: (s) => ({ ...s, references: [entry(2000)] }) },
    ],
  ],
  [
    "a statement that fails before it runs, and one that ran but whose answer was lost",
    [
      { fail: "before", edit: (s) => withMemo(s, 10, "一") },
      { edit: (s) => withMemo(s, 400, "二") },
      { fail: "after", edit: (s) => withMemo(s, 10, "三𠮷") },
      { edit: (s) => withMemo(s, 590, "四") },
    ],
  ],
  [
    "a restart of the program between edits",
    [{ edit: (s) => withMemo(s, 300, "前") }, { restart: true }, { edit: (s) => withMemo(s, 310, "後") }, { edit: (s) => withMemo(s, 320, "次") }],
  ],
  [
    "a restart that takes the rows it read as its own",
    [{ edit: (s) => withMemo(s, 300, "前") }, { restartAdopting: true }, { edit: (s) => withMemo(s, 310, "後") }, { edit: (s) => withMemo(s, 599, "次") }],
  ],
  [
    "another program writing between such a restart and its first edit",
    [
      { restartAdopting: true },
      { otherProgram: (rows) => [["application_state", rows.application_state.replace("研究 7", "研究 8")]] },
      { edit: (s) => withMemo(s, 10, "う") },
    ],
  ],
  ["the rows deleted in between", [{ edit: (s) => withMemo(s, 1, "あ") }, { otherProgram: () => [] }, { edit: (s) => withMemo(s, 2, "い") }]],
])("the row holds the whole document after %s", async (_, steps) => {
  const bridge = installBridge();
  const serialize = createStateSerializer();
  let write = createStateRowWriter();
  let state = library(600);
  let revision = 1;
  const save = async () => {
    const { text, pieces, lengths } = serialize(state);
    await write.write({ text, pieces, lengths, revision });
    return text;
  };
  let expected = await save();
  for (const step of steps) {
    if ("restart" in step) {
      write = createStateRowWriter();
      continue;
    }
    if ("restartAdopting" in step) {
      write = await startAdopting(state);
      continue;
    }
    if ("secondProgramEdits" in step) {
      const other = await startAdopting(state);
      const { text, pieces, lengths } = createStateSerializer()(step.secondProgramEdits(state));
      await other.write({ text, pieces, lengths, revision: revision + 1 });
      continue;
    }
    if ("otherProgram" in step) {
      const replaced = step.otherProgram(await storedRows());
      if (replaced.length === 0) await sql("DELETE FROM app_settings WHERE key LIKE 'application_state%'");
      for (const [key, value] of replaced) await sql("UPDATE app_settings SET value = $1 WHERE key = $2", [value, key]);
      continue;
    }
    state = step.edit(state);
    revision++;
    if ("fail" in step) {
      bridge.failNext = step.fail;
      await expect(save()).rejects.toBeTruthy();
      if (step.fail === "before") continue;
    } else {
      expected = await save();
    }
    const rows = await storedRows();
    expect(rows.application_state).toBe(step && "fail" in step ? serialize(state).text : expected);
    expect(rows.application_state_revision).toBe(String(revision));
  }
  expect((await storedRows()).application_state).toBe(expected);
  expect(JSON.parse(expected).references).toEqual(state.references);
});

it("sends only the block that changed, and the whole document on a program's first run", async () => {
  const bridge = installBridge();
  const serialize = createStateSerializer();
  const write = createStateRowWriter();
  const initial = library(600);
  let state = initial;
  const save = (revision: number) => write.write({ ...serialize(state), revision });
  await save(1);
  state = withMemo(state, 300, "ここだけ");
  await save(2);
  // The second run's one statement changed the rows: no whole write followed it.
  expect(bridge.statements).toHaveLength(2);
  const [first, second] = bridge.statements;
  expect(first.values).toContain(JSON.stringify({ references: initial.references, templates: initial.templates, settings: initial.settings }));
  expect(second.query).toMatch(/^UPDATE app_settings/);
  const sent = second.values.filter((value): value is string => typeof value === "string" && value.includes("研究"));
  expect(sent).toEqual([`,${state.references.slice(256, 512).map((reference) => JSON.stringify(reference)).join(",")}`]);
});

it("after taking the rows read at start as its own, the first run sends only the changed block and names its program", async () => {
  const bridge = installBridge();
  const serialize = createStateSerializer();
  let state = library(600);
  await createStateRowWriter().write({ ...serialize(state), revision: 1 });
  const earlier = (await storedRows()).application_state_writer;
  const write = await startAdopting(state);
  state = withMemo(state, 300, "ここだけ");
  await write.write({ ...serialize(state), revision: 2 });
  expect(bridge.statements).toHaveLength(2);
  expect(bridge.statements[1].query).toMatch(/^UPDATE app_settings/);
  const rows = await storedRows();
  expect(rows.application_state).toBe(serialize(state).text);
  expect(rows.application_state_writer).toMatch(/^[0-9a-f]{32}$/);
  expect(rows.application_state_writer).not.toBe(earlier);
});

it("reads the document back only when it is not the text the reader already holds", async () => {
  const bridge = installBridge();
  const serialize = createStateSerializer();
  const state = library(300);
  const { text, pieces, lengths } = serialize(state);
  await createStateRowWriter().write({ text, pieces, lengths, revision: 4 });
  const writer = (await storedRows()).application_state_writer;
  const answered: unknown[] = [];
  const invoke = window.__SORVANE_BRIDGE__!.invoke;
  const longestValueSent: number[] = [];
  window.__SORVANE_BRIDGE__ = {
    invoke: async (command, args) => {
      const values = (args as { values?: unknown[] }).values ?? [];
      longestValueSent.push(Math.max(0, ...values.map((value) => (typeof value === "string" ? value.length : 0))));
      const answer = await invoke(command, args);
      answered.push(answer);
      return answer;
    },
  };
  const other = serialize(withMemo(state, 1, "違う")).text;
  for (const known of [text, other, null]) await expect(readMirroredState(known)).resolves.toEqual({ text, revision: 4, writer });
  const documentsSent = answered.filter(Array.isArray).map((rows) => (rows as Array<{ key: string; value: unknown }>).find((row) => row.key === "application_state")?.value);
  expect(documentsSent).toEqual([null, text, text]);
  // The reader's text is compared by its digest, not sent.
  expect(Math.max(...longestValueSent)).toBeLessThan(100);
  expect(bridge.statements).toHaveLength(1);
});

it("copies the rows start-up could not read aside once, before the first write over them, even when that write is retried", async () => {
  const bridge = installBridge();
  const serialize = createStateSerializer();
  const earlier = serialize(library(5)).text;
  await createStateRowWriter().write({ text: earlier, revision: 9 });
  const write = createStateRowWriter();
  write.keepAsideBeforeWriting(new Date("2026-01-02T03:04:05.000Z"));
  const older = serialize(library(2)).text;
  // The copy is made, and the answer to it lost.
  bridge.failNext = "after";
  await expect(write.write({ text: older, revision: 6 })).rejects.toBeTruthy();
  await write.write({ text: older, revision: 6 });
  const changed = serialize(withMemo(library(2), 0, "後")).text;
  await write.write({ text: changed, revision: 7 });
  const rows = await storedRows();
  expect(rows["application_state_unread_2026-01-02T03:04:05.000Z"]).toBe(earlier);
  expect(rows.application_state).toBe(changed);
  expect(Object.keys(rows).filter((key) => key.includes("unread"))).toHaveLength(1);
});

describe("a program that finds the rows written by another since its own last write", () => {
  const edited = (state: AppState, memo: string) => withMemo(state, 10, memo);

  it.each<[string, (rows: Record<string, string>, other: AppState) => Promise<void>]>([
    [
      "another program of this version",
      async (_, other) => {
        const second = createStateRowWriter();
        second.guardFrom(await readMirroredState());
        await second.write({ ...createStateSerializer()(other), revision: 3 });
      },
    ],
    [
      "an older program that names no writer",
      async (rows, other) => {
        await sql("UPDATE app_settings SET value = $1 WHERE key = 'application_state'", [JSON.stringify(other)]);
        await sql("UPDATE app_settings SET value = '99' WHERE key = 'application_state_revision'");
        await sql("DELETE FROM app_settings WHERE key = 'application_state_writer'");
        expect(rows.application_state).not.toBe(JSON.stringify(other));
      },
    ],
  ])("writes nothing over them when they come from %s, keeps its own document aside and stops", async (_, otherWrites) => {
    installBridge();
    const serialize = createStateSerializer();
    const first = createStateRowWriter();
    let state = library(300);
    first.guardFrom(undefined);
    await first.write({ ...serialize(state), revision: 1 });
    const other = edited(state, "他方の変更");
    await otherWrites(await storedRows(), other);
    const othersRows = await storedRows();
    state = edited(state, "一方の変更");
    const mine = serialize(state).text;
    await expect(first.write({ text: mine, revision: 2 })).rejects.toBeInstanceOf(OtherWriterError);
    const rows = await storedRows();
    expect(rows.application_state).toBe(othersRows.application_state);
    expect(JSON.parse(rows.application_state).references[10].memo).toBe("他方の変更");
    const aside = Object.keys(rows).filter((key) => key.startsWith(unsavedRowKeyPrefix));
    expect(aside).toHaveLength(1);
    expect(rows[aside[0]]).toBe(mine);
    await expect(first.write({ ...serialize(edited(state, "後")), revision: 3 })).rejects.toBeInstanceOf(OtherWriterError);
    expect(await storedRows()).toEqual(rows);
  });

  it("takes rows another program made after start-up found none as that program's", async () => {
    installBridge();
    const state = library(3);
    const late = createStateRowWriter();
    late.guardFrom(undefined);
    const others = createStateSerializer()(state).text;
    await createStateRowWriter().write({ text: others, revision: 1 });
    const mine = createStateSerializer()(edited(state, "x"));
    await expect(late.write({ ...mine, revision: 1 })).rejects.toBeInstanceOf(OtherWriterError);
    expect((await storedRows()).application_state).toBe(others);
  });
});

import { describe, expect, it, vi } from "vitest";
import { defaultSettings, stateStorageKey } from "../../../web/store/stateDocument";
import { createStatePersistence, unreadableStateKeyPrefix } from "../../../web/store/statePersistence";
import type { AppState } from "../../../web/store/types";
import { fc } from "./fcSetup";
import { expectAuthorShape } from "./hitShape";
import { anyJson, isJsonText, isPlainObject, recordOver } from "./jsonShapes";
import { anyText } from "./text";

class MemoryStorage {
  readonly items = new Map<string, string>();
  refuseWrites = false;
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.refuseWrites) throw new DOMException("quota", "QuotaExceededError");
    this.items.set(key, value);
  }
  keptAside(): string[] {
    return [...this.items].filter(([key]) => key.startsWith(unreadableStateKeyPrefix)).map(([, value]) => value);
  }
}

function persistenceOver(storage: MemoryStorage) {
  return createStatePersistence({
    storage,
    insideHost: () => false,
    mirror: () => {},
    readMirror: async () => undefined,
    adoptMirror: () => {},
    keepInDatabase: async () => {},
    guardMirror: () => {},
    problems: { report: () => {}, clear: () => {} },
    keepMirrorAsideBeforeWriting: () => {},
  });
}

const referenceKeys = ["id", "title", "authors", "tags", "citeSelected", "url", "accessedAt", "memo", "candidates"];
const storedAuthors = fc.oneof(
  fc.array(fc.oneof(recordOver(["familyName", "givenName", "displayName"]), anyJson(1)), { maxLength: 3 }),
  anyJson(2),
);
const templateKeys = ["id", "name", "kind", "isDefault", "body"];
const templateKind = fc.constantFrom("bibliography", "citation", "citationPage", "other");

// Documents of the stored shape whose parts are each sometimes of the wrong shape.
const nearlyStateDocument = fc
  .record(
    {
      references: fc.oneof(fc.array(
          fc.oneof(
            recordOver(referenceKeys),
            fc.record(
              { id: fc.constantFrom("demo-1", "a", "b"), authors: storedAuthors, candidates: recordOver(["title", "year", "doi"]) },
              { requiredKeys: ["id"] },
            ),
            anyJson(2),
          ),
          { maxLength: 4 },
        ), anyJson(2)),
      templates: fc.oneof(
        fc.array(fc.oneof(fc.record({ id: fc.string(), kind: templateKind, isDefault: fc.oneof(fc.boolean(), anyJson(1)), body: fc.string() }), recordOver(templateKeys)), { maxLength: 5 }),
        anyJson(2),
      ),
      settings: fc.oneof(recordOver(Object.keys(defaultSettings)), anyJson(2)),
      extra: anyJson(1),
    },
    { requiredKeys: [] },
  )
  .map((document) => JSON.stringify(document));

const storedText = fc.oneof(
  anyText(),
  anyJson().map((value) => JSON.stringify(value)),
  nearlyStateDocument,
  nearlyStateDocument.chain((text) => fc.nat({ max: text.length }).map((cut) => text.slice(0, cut))),
);

function expectUsableState(state: AppState): void {
  expect(Array.isArray(state.references)).toBe(true);
  for (const reference of state.references) {
    expect(Array.isArray(reference.tags)).toBe(true);
    expect(Array.isArray(reference.authors)).toBe(true);
    reference.authors.forEach(expectAuthorShape);
    expect(isPlainObject(reference.candidates)).toBe(true);
    for (const list of Object.values(reference.candidates)) expect(Array.isArray(list) && list.every(isPlainObject)).toBe(true);
    expect(typeof reference.citeSelected).toBe("boolean");
    for (const field of ["id", "title", "year", "journal", "memo", "url", "accessedAt"] as const) expect(typeof reference[field]).toBe("string");
    expect(reference.tags.every((tag) => typeof tag === "string")).toBe(true);
    expect(reference.id).not.toBe("demo-1");
  }
  expect(Array.isArray(state.templates)).toBe(true);
  for (const kind of ["bibliography", "citation", "citationPage"]) {
    expect(state.templates.some((template) => template?.kind === kind), kind).toBe(true);
  }
  expect(state.templates.some((template) => template?.kind === "bibliography" && template.isDefault === true)).toBe(true);
  for (const template of state.templates.filter(isPlainObject)) {
    expect(typeof template.name).toBe("string");
    expect(typeof template.body).toBe("string");
  }
  expect(typeof state.settings).toBe("object");
  for (const key of Object.keys(defaultSettings)) expect(state.settings).toHaveProperty(key);
}

describe("loading whatever local storage holds", () => {
  it("never throws, gives a usable document, and keeps an unreadable text aside unchanged and says so", () => {
    fc.assert(
      fc.property(storedText, (text) => {
        const storage = new MemoryStorage();
        storage.items.set(stateStorageKey, text);
        const persistence = persistenceOver(storage);
        const state = persistence.load();
        expectUsableState(state);
        const aside = storage.keptAside();
        expect(aside.length).toBeLessThanOrEqual(1);
        if (aside.length === 1) expect(aside[0]).toBe(text);
        expect(persistence.loadNotice() !== "").toBe(aside.length === 1);
        expect(storage.items.get(stateStorageKey)).toBe(text);
      }),
    );
  });

  it("loads a document of the stored shape as stored: entries in order, stored settings laid over the defaults", () => {
    const document = fc.record({
      references: fc.uniqueArray(
        fc.record({ id: fc.string({ minLength: 1 }).filter((id) => id !== "demo-1"), title: fc.string(), tags: fc.array(fc.string()), extra: anyJson(1) }),
        { selector: (reference) => reference.id, maxLength: 5 },
      ),
      templates: fc.array(fc.record({ id: fc.string(), kind: templateKind, body: fc.string() }), { maxLength: 4 }),
      // Values within each setting's value set; those outside it have a table of their own.
      settings: fc.record(
        {
          ocrThreshold: fc.integer({ min: 0, max: 1_000_000 }),
          ocrMode: fc.constantFrom("ask", "auto", "off"),
          ocrLanguages: fc.constantFrom("jpn", "jpn+eng", "eng+chi_sim+jpn_vert"),
          ciniiAppId: fc.stringMatching(/^[A-Za-z0-9-]{0,40}$/),
          crossrefMailto: fc.constantFrom("", "a@example.org"),
          autoBackup: fc.boolean(),
        },
        { requiredKeys: [] },
      ),
    });
    fc.assert(
      fc.property(document, (stored) => {
        const storage = new MemoryStorage();
        storage.items.set(stateStorageKey, JSON.stringify(stored));
        const state = persistenceOver(storage).load();
        expect(storage.keptAside()).toEqual([]);
        expect(state.references.map(({ id, title, tags }) => ({ id, title, tags }))).toEqual(
          stored.references.map(({ id, title, tags }) => ({ id, title, tags })),
        );
        expect(state.templates.slice(0, stored.templates.length).map((template) => template.id)).toEqual(stored.templates.map((template) => template.id));
        expect(state.settings).toEqual({ ...defaultSettings, ...JSON.parse(JSON.stringify(stored.settings)) });
      }),
    );
  });

  it("keeps aside every text that is not JSON", () => {
    fc.assert(
      fc.property(anyText(), (text) => {
        fc.pre(!isJsonText(text));
        const storage = new MemoryStorage();
        storage.items.set(stateStorageKey, text);
        persistenceOver(storage).load();
        expect(storage.keptAside()).toEqual([text]);
      }),
    );
  });

  it("still loads the defaults when keeping the text aside fails", () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      fc.assert(
        fc.property(storedText, (text) => {
          const storage = new MemoryStorage();
          storage.items.set(stateStorageKey, text);
          storage.refuseWrites = true;
          expectUsableState(persistenceOver(storage).load());
        }),
      );
    } finally {
      consoleError.mockRestore();
    }
  });

  it("reads back what it saves: a second start loads the same document and keeps nothing aside", () => {
    fc.assert(
      fc.property(storedText, (text) => {
        const storage = new MemoryStorage();
        storage.items.set(stateStorageKey, text);
        const first = persistenceOver(storage).load();
        persistenceOver(storage).save(first);
        storage.items.forEach((_, key) => key.startsWith(unreadableStateKeyPrefix) && storage.items.delete(key));
        const second = persistenceOver(storage).load();
        expect(second).toEqual(first);
        expect(storage.keptAside()).toEqual([]);
      }),
    );
  });
});

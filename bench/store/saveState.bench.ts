// Times serialising the state document after one edit, for a library near the web view's
// local-storage limit, with the per-entry text cache against plain JSON.stringify.
// Run: node bench/store/run.mjs (Node) or bench/store/run-jsc.sh (the web view's engine, which is
// what counts: the two engines join long strings at very different speeds).
import { createReference } from "../../web/store/reference";
import { createDefaultAppState } from "../../web/store/stateDocument";
import { createStateSerializer } from "../../web/store/stateSerializer";
import type { AppState, FieldCandidate, Reference } from "../../web/store/types";

const entryCount = 2500;
const edits = 200;

function sampleEntry(index: number): Reference {
  const candidate = (value: string): FieldCandidate => ({ value, source: "pdf", confidence: "medium", page: 1, evidence: `${value} の周辺テキスト` });
  return {
    ...createReference(),
    title: `近代日本における宗教と国家の関係についての研究 第${index}報`,
    authors: [{ familyName: "山田", givenName: "太郎", displayName: "山田 太郎" }, { familyName: "鈴木", givenName: "", displayName: "鈴木花子" }],
    year: String(1950 + (index % 70)),
    journal: "宗教研究",
    volume: String(index % 40),
    issue: String(index % 4),
    pages: "1-20",
    doi: `10.1234/example.${index}`,
    memo: "読了。第3章の議論を参照。",
    tags: ["宗教", "近代"],
    candidates: { title: [candidate(`候補タイトル${index}`), candidate(`別の候補${index}`)], year: [candidate("2001")] },
  };
}

function timeSaves(serialize: (state: AppState) => { text: string }, start: AppState): { perSaveMs: number; length: number } {
  let state = start;
  let length = serialize(state).text.length;
  const began = performance.now();
  for (let edit = 0; edit < edits; edit++) {
    const index = edit % entryCount;
    const references = [...state.references];
    references[index] = { ...references[index], memo: `編集 ${edit}` };
    state = { ...state, references };
    length = serialize(state).text.length;
  }
  return { perSaveMs: (performance.now() - began) / edits, length };
}

const base = createDefaultAppState();
const state: AppState = { ...base, references: Array.from({ length: entryCount }, (_, i) => sampleEntry(i)) };
const plain = timeSaves((s) => ({ text: JSON.stringify({ references: s.references, templates: s.templates, settings: s.settings }) }), state);
const cached = timeSaves(createStateSerializer(), state);

console.log(`entries: ${entryCount}, document: ${(plain.length / 1e6).toFixed(2)} million UTF-16 code units`);
console.log(`JSON.stringify per save:   ${plain.perSaveMs.toFixed(2)} ms`);
console.log(`cached serialiser per save: ${cached.perSaveMs.toFixed(2)} ms (first save builds the cache)`);

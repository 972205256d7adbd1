import type { AppContext, ReferencesUpdate } from "../store/appContext";
import type { OcrPrompt, Reference, Settings } from "../store/types";

/** An AppContext over plain state, recording what an operation showed; for tests of the operations. */
export function fakeAppContext(references: Reference[], settings: Partial<Settings> = {}) {
  const state = {
    references,
    busy: [] as string[],
    toasts: [] as string[],
    prompt: undefined as OcrPrompt | undefined,
    selectedId: undefined as string | undefined,
    hitsCleared: 0,
  };
  const ctx: AppContext = {
    references,
    templates: [],
    settings: { ocrThreshold: 180, ocrMode: "ask", ocrLanguages: "jpn+eng", ciniiAppId: "", crossrefMailto: "", autoBackup: true, ...settings },
    refItem: undefined,
    setRefs: (next: ReferencesUpdate) => {
      state.references = typeof next === "function" ? next(state.references) : next;
    },
    setTemplates: () => {},
    setSettings: () => {},
    update: () => {},
    setView: () => {},
    setSelectedId: (id) => {
      state.selectedId = id;
    },
    showToast: (message) => {
      state.toasts.push(message);
    },
    changesStored: () => Promise.resolve(),
    setBusy: (text) => {
      state.busy.push(text);
    },
    setExternalHits: () => {
      state.hitsCleared += 1;
    },
    setOcrPrompt: (prompt) => {
      state.prompt = prompt;
    },
  };
  return { ctx, state };
}

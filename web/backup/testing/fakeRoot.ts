import type { AppState } from "../../store/types";
import type { AppContext, ReferencesUpdate } from "../../store/appContext";

type BackupContext = Pick<
  AppContext,
  "references" | "templates" | "settings" | "setRefs" | "setTemplates" | "setSettings" | "setBusy" | "showToast" | "changesStored"
>;

/** Holds the state as the root component would and records what the operations showed. */
export class FakeRoot {
  busy: string[] = [];
  toasts: string[] = [];
  stateChanges = 0;
  /** What the context's `changesStored` answers: stored at once unless a test holds it back. */
  stored: Promise<void> = Promise.resolve();

  constructor(public state: AppState) {}

  /** A context made from the state as it stands now, as the root hands one to each operation. */
  context(): BackupContext {
    const { references, templates, settings } = this.state;
    return {
      references,
      templates,
      settings,
      setRefs: (next: ReferencesUpdate) => {
        this.stateChanges += 1;
        this.state = { ...this.state, references: typeof next === "function" ? next(this.state.references) : next };
      },
      setTemplates: (next) => {
        this.stateChanges += 1;
        this.state = { ...this.state, templates: next };
      },
      setSettings: (next) => {
        this.stateChanges += 1;
        this.state = { ...this.state, settings: next };
      },
      setBusy: (text) => this.busy.push(text),
      showToast: (text) => this.toasts.push(text),
      changesStored: () => this.stored,
    };
  }
}

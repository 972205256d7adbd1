import { Activity, useDeferredValue, useEffect, useMemo, useRef, useState, useSyncExternalStore, type DragEvent } from "react";
import { createUpdate, type AppContext } from "../store/appContext";
import { currentSaveProblem, loadAppState, recoverFromMirror, startupNotice, subscribeSaveProblem } from "../store/appState";
import { hostBridge } from "../store/hostBridge";
import type { AppView, CitationTemplate, LookupHit, OcrPrompt, Reference, Settings } from "../store/types";
import { ReferenceDetail } from "./detail/ReferenceDetail";
import { BusyOverlay } from "./frame/BusyOverlay";
import { OcrPromptModal } from "./frame/OcrPromptModal";
import { ResetConfirmModal } from "./frame/ResetConfirmModal";
import { SaveProblemNotice } from "./frame/SaveProblemNotice";
import { Sidebar } from "./frame/Sidebar";
import { Toast } from "./frame/Toast";
import { UnsavedCloseModal } from "./frame/UnsavedCloseModal";
import { LibraryScreen } from "./library/LibraryScreen";
import { SettingsHub } from "./settings/SettingsHub";
import { bindOperations, scheduleBackup } from "./root/operations";
import { filterReferences } from "./root/searchFilter";
import { useRootClosures } from "./root/useRootClosures";
import { useSearchTextsAhead } from "./root/useSearchTextsAhead";
import { useStateSaving } from "./root/useStateSaving";
import { useToastTimer } from "./root/useToastTimer";
import { useStableCallback } from "./shared/useStableCallback";
import { useValueAfterPaint } from "./shared/useValueAfterPaint";

const recoveringText = "保存データを確認しています";

function acceptDrag(event: DragEvent) {
  event.preventDefault();
}

// The database copy is asked for while the first screen renders, not after it has been painted.
function loadAndStartRecovery() {
  const state = loadAppState();
  if (hostBridge() !== undefined) void recoverFromMirror();
  return state;
}

export function App() {
  const [initialState] = useState(loadAndStartRecovery);
  const [references, setRefs] = useState<Reference[]>(initialState.references);
  const [templates, setTemplates] = useState<CitationTemplate[]>(initialState.templates);
  const [settings, setSettings] = useState<Settings>(initialState.settings);
  const [view, setView] = useState<AppView>("library");
  const [templateMode, setTemplateMode] = useState<"bibliography" | "citation">("bibliography");
  const [tab, setTab] = useState<"templates" | "app">("templates");
  const [selectedId, setSelectedId] = useState<string | undefined>(undefined);
  const [query, setQuery] = useState("");
  // Outside the host local storage is the only copy, so what the load found is known at once.
  const [toast, showToast] = useState(() => (hostBridge() === undefined ? startupNotice() : ""));
  // Inside the host the database copy may be newer than local storage; nothing is saved, and
  // nothing can be changed under the overlay, until that has been checked.
  const [recovered, setRecovered] = useState(() => hostBridge() === undefined);
  const [busy, setBusy] = useState(() => (hostBridge() === undefined ? "" : recoveringText));
  const [resetConfirmOpen, setResetConfirmOpen] = useState(false);
  const [externalHits, setExternalHits] = useState<LookupHit[]>([]);
  const [ocrPrompt, setOcrPrompt] = useState<OcrPrompt | undefined>(undefined);
  const [closeQuestionOpen, setCloseQuestionOpen] = useState(false);
  const saveProblem = useSyncExternalStore(subscribeSaveProblem, currentSaveProblem);
  const fileInputRef = useRef<HTMLInputElement>(null);

  // No pass over the library on each edit while no entry is open.
  const refItem = selectedId === undefined ? undefined : references.find((reference) => reference.id === selectedId);
  // The search field answers each keystroke at once: the list follows once the typed text is on
  // screen, and a list made stale by the next keystroke is dropped unfinished.
  const listQuery = useDeferredValue(useValueAfterPaint(query));
  const filtered = useMemo(() => filterReferences(references, listQuery), [references, listQuery]);
  useSearchTextsAhead(references, recovered);

  const { closeWithoutSaving, changesStored } = useStateSaving(recovered, references, templates, settings, showToast, () =>
    setCloseQuestionOpen(true),
  );

  const ctx: AppContext = {
    references,
    templates,
    settings,
    refItem,
    setRefs,
    setTemplates,
    setSettings,
    update: createUpdate(selectedId, setRefs),
    setView,
    setSelectedId,
    showToast,
    changesStored,
    setBusy,
    setExternalHits,
    setOcrPrompt,
  };
  const operations = bindOperations(ctx);
  const closures = useRootClosures({
    ctx,
    operations,
    selectedId,
    setQuery,
    setResetConfirmOpen,
    setTemplateMode,
    setTab,
  });
  const addFiles = useStableCallback((files: File[]) => void operations.addFiles(files));
  const runOcr = useStableCallback((id: string) => void operations.runOcr(id));
  const bulkDatabaseSearch = useStableCallback((ids: string[]) => void operations.bulkDatabaseSearch(ids));
  const addPdf = useStableCallback(() => fileInputRef.current?.click());

  useEffect(() => {
    if (recovered) return;
    let current = true;
    void recoverFromMirror().then((state) => {
      if (!current) return;
      if (state) {
        setRefs(state.references);
        setTemplates(state.templates);
        setSettings(state.settings);
      }
      const notice = startupNotice();
      if (notice) showToast(notice);
      setRecovered(true);
      setBusy((text) => (text === recoveringText ? "" : text));
    });
    return () => {
      current = false;
    };
  }, [recovered]);


  useEffect(() => {
    if (recovered) return scheduleBackup({ references, templates, settings });
  }, [recovered, references, templates, settings]);

  useToastTimer(toast, showToast);

  const dropAnywhere = (event: DragEvent) => {
    event.preventDefault();
    const files = Array.from(event.dataTransfer.files);
    if (files.length > 0) addFiles(files);
  };

  const showScreen = () => {
    if (view === "settings") {
      return (
        <SettingsHub
          tab={tab}
          setTab={setTab}
          templateMode={templateMode}
          setTemplateMode={setTemplateMode}
          templates={templates}
          setTemplates={setTemplates}
          refs={references}
          copy={closures.copy}
          settings={settings}
          setSettings={setSettings}
          onReset={() => setResetConfirmOpen(true)}
          exportBackup={() => void operations.exportBackup()}
          restoreBackup={operations.restoreBackup}
          exportJson={operations.exportJson}
          exportCsv={operations.exportCsv}
        />
      );
    }
    if (view === "detail" && refItem) {
      return (
        <ReferenceDetail
          key={refItem.id}
          refItem={refItem}
          update={ctx.update}
          back={() => setView("library")}
          copy={closures.copy}
          databaseSearch={(words) => void operations.databaseSearch(words)}
          lookup={(text) => void closures.lookup(text)}
          externalHits={externalHits}
          openPdf={() => void closures.openPdf(refItem.id)}
          runOcr={() => runOcr(refItem.id)}
          templates={templates}
          adoptAll={(hit) => ctx.update(operations.mergeHitFields(hit, refItem))}
        />
      );
    }
    return null;
  };

  return (
    <div className="app" onDragOver={acceptDrag} onDrop={dropAnywhere}>
      <Sidebar
        view={view}
        showLibrary={() => setView("library")}
        addPdf={addPdf}
        showSettings={() => {
          setTab("templates");
          setView("settings");
        }}
      />
      <main>
        {saveProblem && <SaveProblemNotice problem={saveProblem} reload={() => window.location.reload()} />}
        {showScreen()}
        {/* Kept while another screen is shown, so coming back does not build the list again. */}
        <Activity mode={view === "library" ? "visible" : "hidden"}>
          <LibraryScreen
            refs={references}
            filtered={filtered}
            query={query}
            setQuery={setQuery}
            setRefs={setRefs}
            open={closures.open}
            openPdf={closures.openPdf}
            openWebPage={closures.openWebPage}
            removeReference={closures.removeReference}
            addManual={closures.addManual}
            copy={closures.copy}
            runOcr={runOcr}
            addFiles={addFiles}
            addPdf={addPdf}
            templates={templates}
            setTemplates={setTemplates}
            editTemplates={closures.editTemplates}
            bulkDatabaseSearch={bulkDatabaseSearch}
            previewReferenceUrl={closures.previewReferenceUrl}
            confirmReferenceUrl={closures.confirmReferenceUrl}
          />
        </Activity>
      </main>
      <input
        ref={fileInputRef}
        type="file"
        accept="application/pdf"
        multiple
        hidden
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          event.target.value = "";
          if (files.length > 0) addFiles(files);
        }}
      />
      {busy && <BusyOverlay text={busy} />}
      {toast && <Toast text={toast} />}
      {ocrPrompt && (
        <OcrPromptModal
          decline={() => setOcrPrompt(undefined)}
          accept={() => void operations.runOcrOnFile(ocrPrompt)}
        />
      )}
      {resetConfirmOpen && (
        <ResetConfirmModal cancel={() => setResetConfirmOpen(false)} confirm={() => void closures.resetAllData()} />
      )}
      {closeQuestionOpen && (
        <UnsavedCloseModal
          reason={saveProblem?.message}
          stay={() => setCloseQuestionOpen(false)}
          close={() => {
            setCloseQuestionOpen(false);
            closeWithoutSaving();
          }}
        />
      )}
    </div>
  );
}

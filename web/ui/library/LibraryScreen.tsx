import { FilePlusCorner, Upload } from "lucide-react";
import { Activity, useCallback, useEffect, useMemo, useState } from "react";
import { bibliographyText, sortBibliography } from "../../citation/bibliography";
import type { BibliographySortOrder, CitationTemplate, Reference, UrlImportResult } from "../../store/types";
import { useKeptDerived } from "../shared/useKeptDerived";
import { useStableCallback } from "../shared/useStableCallback";
import { BibliographyPane } from "./BibliographyPane";
import { DropZone } from "./DropZone";
import type { RowActions } from "./LibraryRow";
import { LibraryRows } from "./LibraryRows";
import { LibrarySearch } from "./LibrarySearch";
import { moveInOrder, type DropPosition } from "./listOrder";
import { TagFilterBar, type StatusFilter } from "./TagFilterBar";
import { UrlImportBar } from "./UrlImportBar";
import { useUrlImport } from "./useUrlImport";
import { keptInitialOrderOf } from "./keptInitialOrder";
import { keptTagsOf } from "./keptTags";
import { useListInStep } from "./listInStep";
import {
  inTextDefaults,
  sameSelection,
  selectedEntries,
  withEntryPatched,
  withTagsApplied,
  type BulkTagMode,
} from "./libraryRules";

// Made once, so an edit of an entry does not render the header's icons again.
const manualEntryIcon = <FilePlusCorner />;
const addPdfIcon = <Upload />;

type RefsSetter = (next: Reference[] | ((current: Reference[]) => Reference[])) => void;

export interface LibraryScreenProps {
  refs: Reference[];
  filtered: Reference[];
  query: string;
  setQuery: (text: string) => void;
  setRefs: RefsSetter;
  open: (id: string) => void;
  openPdf: (id: string) => void;
  openWebPage: (url: string) => void;
  removeReference: (id: string) => void;
  runOcr: (id: string) => void;
  addPdf: () => void;
  addFiles: (files: File[]) => void;
  addManual: () => void;
  copy: (text: string, message?: string) => void;
  templates: CitationTemplate[];
  setTemplates: (templates: CitationTemplate[]) => void;
  editTemplates: (kind: CitationTemplate["kind"]) => void;
  bulkDatabaseSearch: (ids: string[]) => void;
  previewReferenceUrl: (url: string) => Promise<UrlImportResult>;
  confirmReferenceUrl: (result: UrlImportResult, targetId?: string) => boolean | Promise<boolean>;
}

function selectAllIn(setRefs: RefsSetter, keep: (reference: Reference) => boolean, selected: boolean) {
  setRefs((current) =>
    current.map((reference) =>
      keep(reference) && reference.citeSelected !== selected ? { ...reference, citeSelected: selected } : reference,
    ),
  );
}

export function LibraryScreen(props: LibraryScreenProps) {
  const { refs, setRefs, templates } = props;
  const [libraryMode, setLibraryMode] = useState<"references" | "bibliography">("references");
  const [tagFilter, setTagFilter] = useState("");
  const [statusFilter, setStatusFilter] = useState<StatusFilter>("");
  const [bulkTag, setBulkTag] = useState("");
  const [bulkNewTag, setBulkNewTag] = useState("");
  const [tagPick, setTagPick] = useState("");
  const [bibliographyOrder, setBibliographyOrder] = useState(() => keptInitialOrderOf(refs));
  const urlImport = useUrlImport(props);

  const allTags = useMemo(() => keptTagsOf(refs), [refs]);
  // Kept while an edit leaves every selected entry as it was, so the reference list is not rebuilt.
  const selectedRefs = useKeptDerived(refs, selectedEntries, sameSelection);
  const { synced: syncedOrder, entries: listEntries } = useListInStep(bibliographyOrder, selectedRefs);
  const shownRows = useMemo(
    () =>
      // Without a filter every searched row is shown: no pass over the library on each edit.
      tagFilter === "" && statusFilter === ""
        ? props.filtered
        : props.filtered.filter(
            (reference) =>
              (tagFilter === "" || reference.tags.includes(tagFilter)) &&
              (statusFilter === "" || reference.reconciliationStatus === statusFilter),
          ),
    [props.filtered, tagFilter, statusFilter],
  );
  const inTextTemplates = useMemo(() => inTextDefaults(templates), [templates]);

  useEffect(() => {
    const known = new Set(allTags);
    if (tagFilter !== "" && !known.has(tagFilter)) setTagFilter("");
    if (bulkTag !== "" && !known.has(bulkTag)) setBulkTag("");
    if (tagPick !== "" && !known.has(tagPick)) setTagPick("");
  }, [allTags, tagFilter, bulkTag, tagPick]);

  const patchReference = useCallback(
    (id: string, patch: Partial<Reference>) =>
      setRefs((current) => withEntryPatched(current, id, patch, new Date().toISOString())),
    [setRefs],
  );

  const rowActions: RowActions = useMemo(
    () => ({
      open: props.open,
      openPdf: props.openPdf,
      openWebPage: props.openWebPage,
      runOcr: props.runOcr,
      removeReference: props.removeReference,
      copy: props.copy,
      editTemplates: props.editTemplates,
      patchReference,
    }),
    [props.open, props.openPdf, props.openWebPage, props.runOcr, props.removeReference, props.copy, props.editTemplates, patchReference],
  );

  const setShownSelected = useStableCallback((selected: boolean) => {
    // Without a filter or a search every entry is shown: no set of every id to build and look in.
    if (shownRows === refs) return selectAllIn(setRefs, () => true, selected);
    const shownIds = new Set(shownRows.map((reference) => reference.id));
    selectAllIn(setRefs, (reference) => shownIds.has(reference.id), selected);
  });
  const selectEveryEntry = () => selectAllIn(setRefs, () => true, true);

  // Stable, so the memoised tool bar is not re-rendered by every edit of an entry.
  const applyBulkTag = useStableCallback((mode: BulkTagMode) => {
    if (listEntries.length === 0) return;
    const applied = withTagsApplied(mode, bulkTag, bulkNewTag);
    if (!applied) return;
    setRefs(applied);
    if (mode === "add") setBulkNewTag("");
  });

  const selectAllAndClearFilters = useStableCallback(() => {
    setTagFilter("");
    setStatusFilter("");
    props.setQuery("");
    selectEveryEntry();
  });
  const bulkReconcile = useStableCallback(() => props.bulkDatabaseSearch(listEntries.map((reference) => reference.id)));

  // Each stable, so the memoised pane, kept hidden while the entries are shown, is not rendered
  // again by every edit of an entry.
  const paneOperations = {
    setBibliographyDefault: useStableCallback((templateId: string) =>
      props.setTemplates(
        templates.map((template) =>
          template.kind === "bibliography" ? { ...template, isDefault: template.id === templateId } : template,
        ),
      ),
    ),
    sortOnce: useStableCallback((order: BibliographySortOrder) =>
      setBibliographyOrder(sortBibliography(syncedOrder, refs, order)),
    ),
    moveListEntry: useStableCallback((draggedId: string, targetId: string, position: DropPosition) =>
      setBibliographyOrder(moveInOrder(syncedOrder, draggedId, targetId, position)),
    ),
    clearListSelection: useStableCallback(() => selectAllIn(setRefs, () => true, false)),
    addTagToList: useStableCallback(() => {
      if (tagPick !== "") selectAllIn(setRefs, (reference) => reference.tags.includes(tagPick), true);
    }),
    selectEveryEntry: useStableCallback(selectEveryEntry),
    removeFromList: useStableCallback((id: string) => patchReference(id, { citeSelected: false })),
    copyList: useStableCallback(() => {
      if (listEntries.length === 0) return;
      props.copy(bibliographyText(listEntries, templates), `${listEntries.length}件の文献リストをコピーしました`);
    }),
  };

  return (
    <>
      <header className="libraryHeader">
        <div>
          <h1>文献ライブラリ</h1>
          <p>
            {refs.length}件の文献・文献リスト選択中 {listEntries.length}件
          </p>
        </div>
        <div className="actions">
          <button type="button" onClick={props.addManual}>
            {manualEntryIcon}
            手入力で新規作成
          </button>
          <button type="button" className="primary" onClick={props.addPdf}>
            {addPdfIcon}
            PDFを追加
          </button>
        </div>
      </header>
      <div className="libraryModeTabs">
        <button
          type="button"
          className={libraryMode === "references" ? "active" : ""}
          onClick={() => setLibraryMode("references")}
        >
          文献一覧
        </button>
        <button
          type="button"
          className={libraryMode === "bibliography" ? "active" : ""}
          onClick={() => setLibraryMode("bibliography")}
        >
          文献リスト <span>{listEntries.length}</span>
        </button>
      </div>
      {/* Rendered ahead, hidden, so that opening it finds it built. */}
      <Activity mode={libraryMode === "bibliography" ? "visible" : "hidden"}>
        <BibliographyPane
          {...paneOperations}
          listEntries={listEntries}
          allTags={allTags}
          templates={templates}
          tagPick={tagPick}
          setTagPick={setTagPick}
          editTemplates={props.editTemplates}
        />
      </Activity>
      {/* Kept while the reference list is shown, so going back to the entries does not build them again. */}
      <Activity mode={libraryMode === "references" ? "visible" : "hidden"}>
        <DropZone addPdf={props.addPdf} addFiles={props.addFiles} />
        <UrlImportBar state={urlImport} refs={refs} />
        <LibrarySearch query={props.query} setQuery={props.setQuery} />
        <TagFilterBar
          allTags={allTags}
          tagFilter={tagFilter}
          setTagFilter={setTagFilter}
          statusFilter={statusFilter}
          setStatusFilter={setStatusFilter}
          selectAll={selectAllAndClearFilters}
          bulkTag={bulkTag}
          setBulkTag={setBulkTag}
          bulkNewTag={bulkNewTag}
          setBulkNewTag={setBulkNewTag}
          applyBulkTag={applyBulkTag}
          listCount={listEntries.length}
          bulkReconcile={bulkReconcile}
          setShownSelected={setShownSelected}
        />
        {shownRows.length === 0 ? (
          <section className="libraryList libraryListV2">
            <p className="emptyLibrary">該当する文献はありません</p>
          </section>
        ) : (
          <LibraryRows rows={shownRows} inTextTemplates={inTextTemplates} actions={rowActions} />
        )}
      </Activity>
    </>
  );
}

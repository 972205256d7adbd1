import { useState } from "react";
import { vi } from "vitest";
import { copyDefaultTemplates } from "../../citation/templates";
import type { CitationTemplate, Reference } from "../../store/types";
import { LibraryScreen, type LibraryScreenProps } from "../library/LibraryScreen";
import { filterReferences } from "../root/searchFilter";

type Operations = Omit<
  LibraryScreenProps,
  "refs" | "filtered" | "query" | "setQuery" | "setRefs" | "templates" | "setTemplates"
>;

/** Recording stand-ins for every operation the root hands to the library screen. */
export function libraryOperations() {
  return {
    open: vi.fn(),
    openPdf: vi.fn(),
    openWebPage: vi.fn(),
    removeReference: vi.fn(),
    runOcr: vi.fn(),
    addPdf: vi.fn(),
    addFiles: vi.fn(),
    addManual: vi.fn(),
    copy: vi.fn(),
    editTemplates: vi.fn(),
    bulkDatabaseSearch: vi.fn(),
    previewReferenceUrl: vi.fn(),
    confirmReferenceUrl: vi.fn(() => true),
  };
}

/** The library screen over real state, with its operations supplied by the test. */
export function LibraryHarness({
  initial,
  operations,
  onRefs,
  initialTemplates = copyDefaultTemplates(),
}: {
  initial: Reference[];
  operations: Operations;
  onRefs?: (refs: Reference[]) => void;
  initialTemplates?: CitationTemplate[];
}) {
  const [refs, setRefs] = useState(initial);
  const [query, setQuery] = useState("");
  const [templates, setTemplates] = useState(initialTemplates);
  onRefs?.(refs);
  return (
    <LibraryScreen
      {...operations}
      refs={refs}
      filtered={filterReferences(refs, query)}
      query={query}
      setQuery={setQuery}
      setRefs={setRefs}
      templates={templates}
      setTemplates={setTemplates}
    />
  );
}

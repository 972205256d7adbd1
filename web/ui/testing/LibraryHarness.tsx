import { useState } from "react";
import { copyDefaultTemplates } from "../../citation/templates";
import type { CitationTemplate, Reference } from "../../store/types";
import { LibraryScreen, type LibraryScreenProps } from "../library/LibraryScreen";
import { filterReferences } from "../root/searchFilter";

type Operations = Omit<
  LibraryScreenProps,
  "refs" | "filtered" | "query" | "setQuery" | "setRefs" | "templates" | "setTemplates"
>;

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

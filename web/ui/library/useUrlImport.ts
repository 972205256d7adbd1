import { useState } from "react";
import type { Reference, UrlImportResult } from "../../store/types";

export interface UrlImportOperations {
  previewReferenceUrl: (url: string) => Promise<UrlImportResult>;
  confirmReferenceUrl: (result: UrlImportResult, targetId?: string) => boolean | Promise<boolean>;
}

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : "URLから書誌情報を取得できませんでした";
}

/** Entries offered as link targets: those whose title, PDF name or authors contain the search. */
export function targetOptionsFor(references: Reference[], search: string): Reference[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return references;
  return references.filter((reference) =>
    [reference.title, reference.pdfName ?? "", reference.authors.map((author) => author.displayName).join(" ")]
      .join(" ")
      .toLowerCase()
      .includes(needle),
  );
}

/** The URL bar's state: the typed URL, the previewed result and the entry it is to be written over. */
export function useUrlImport({ previewReferenceUrl, confirmReferenceUrl }: UrlImportOperations) {
  const [urlText, setUrlText] = useState("");
  const [urlPreview, setUrlPreview] = useState<UrlImportResult | null>(null);
  const [linkTargetId, setLinkTargetId] = useState("");
  const [targetPickerOpen, setTargetPickerOpen] = useState(false);
  const [targetSearch, setTargetSearch] = useState("");
  const [urlError, setUrlError] = useState("");

  const typeUrl = (text: string) => {
    setUrlText(text);
    setUrlPreview(null);
    setUrlError("");
  };

  const search = async () => {
    setUrlError("");
    try {
      setUrlPreview(await previewReferenceUrl(urlText.trim()));
    } catch (error) {
      setUrlError(errorText(error));
    }
  };

  /** The target is passed in by the caller, which knows whether the chosen entry still exists. */
  const confirm = async (targetId: string) => {
    if (!urlPreview) return;
    if (!(await confirmReferenceUrl(urlPreview, targetId || undefined))) return;
    setUrlPreview(null);
    setUrlText("");
    setLinkTargetId("");
    setTargetSearch("");
    setTargetPickerOpen(false);
  };

  const chooseTarget = (id: string) => {
    setLinkTargetId(id);
    setTargetPickerOpen(false);
  };

  return {
    urlText,
    typeUrl,
    clearUrl: () => typeUrl(""),
    urlPreview,
    closePreview: () => setUrlPreview(null),
    urlError,
    linkTargetId,
    chooseTarget,
    targetPickerOpen,
    toggleTargetPicker: () => setTargetPickerOpen((open) => !open),
    targetSearch,
    setTargetSearch,
    search,
    confirm,
  };
}

export type UrlImportState = ReturnType<typeof useUrlImport>;

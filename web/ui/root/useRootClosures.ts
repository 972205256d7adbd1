import { copyDefaultTemplates } from "../../citation/templates";
import { defaultSettings } from "../../store/appState";
import type { AppContext } from "../../store/appContext";
import { createReference } from "../../store/reference";
import { deletePdf, loadPdf } from "../../store/fileStore";
import type { CitationTemplate, UrlImportResult } from "../../store/types";
import { useStableCallback } from "../shared/useStableCallback";
import { isWebAddress, openableWebAddress } from "../shared/webAddress";
import type { RootOperations } from "./operations";
import { referenceFromUrlResult, withUrlResult } from "./urlResult";

const pdfUrlLifetimeMs = 60000;
export const WEB_ADDRESS_REFUSED = "このURLは開けません（http:・https:のアドレスのみ開けます）";

export interface RootControls {
  ctx: AppContext;
  operations: RootOperations;
  selectedId: string | undefined;
  setQuery: (text: string) => void;
  setResetConfirmOpen: (open: boolean) => void;
  setTemplateMode: (mode: "bibliography" | "citation") => void;
  setTab: (tab: "templates" | "app") => void;
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The root's own closures; each keeps its identity across renders so memoised rows stay put. */
export function useRootClosures(controls: RootControls) {
  const { ctx, operations } = controls;

  const copy = useStableCallback(async (text: string, message: string = "コピーしました") => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return;
    }
    ctx.showToast(message);
  });

  const openPdf = useStableCallback(async (id: string) => {
    let pdf: Blob | undefined;
    try {
      pdf = await loadPdf(id);
    } catch (error) {
      ctx.showToast(messageOf(error, "PDFを開けませんでした"));
      return;
    }
    if (!pdf) {
      ctx.showToast("PDF本体がありません。もう一度同じPDFを読み込んでください");
      return;
    }
    const url = URL.createObjectURL(pdf);
    window.open(url, "_blank", "noopener,noreferrer");
    window.setTimeout(() => URL.revokeObjectURL(url), pdfUrlLifetimeMs);
  });

  // The host hands a web address opened in a new window to the system browser.
  const openWebPage = useStableCallback((url: string) => {
    const address = openableWebAddress(url);
    if (address === undefined) {
      ctx.showToast(WEB_ADDRESS_REFUSED);
      return;
    }
    window.open(address, "_blank", "noopener,noreferrer");
  });

  const removeReference = useStableCallback(async (id: string) => {
    if (!window.confirm("この文献と保存したPDFを削除しますか？")) return;
    try {
      await deletePdf(id);
    } catch {
      return;
    }
    ctx.setRefs((latest) => latest.filter((reference) => reference.id !== id));
    if (controls.selectedId === id) ctx.setView("library");
    ctx.showToast("文献を削除しました");
  });

  const resetAllData = useStableCallback(async () => {
    controls.setResetConfirmOpen(false);
    ctx.setBusy("データを初期化しています");
    await Promise.allSettled(ctx.references.map((reference) => deletePdf(reference.id)));
    ctx.setRefs([]);
    ctx.setTemplates(copyDefaultTemplates());
    ctx.setSettings({ ...defaultSettings });
    ctx.setSelectedId(undefined);
    controls.setQuery("");
    ctx.setExternalHits([]);
    ctx.setView("library");
    ctx.setBusy("");
    ctx.showToast("すべてのデータを初期化しました");
  });

  const open = useStableCallback((id: string) => {
    ctx.setExternalHits([]);
    ctx.setSelectedId(id);
    ctx.setView("detail");
  });

  const addManual = useStableCallback(() => {
    const reference = { ...createReference(), documentType: "Web記事" as const };
    ctx.setRefs((latest) => [reference, ...latest]);
    open(reference.id);
  });

  const previewReferenceUrl = useStableCallback(async (url: string) => {
    ctx.setBusy("URLから書誌情報を読み込んでいます");
    try {
      return await operations.importFromUrl(url);
    } finally {
      ctx.setBusy("");
    }
  });

  const confirmReferenceUrl = useStableCallback((result: UrlImportResult, targetId?: string) => {
    if (targetId) {
      ctx.setRefs((latest) =>
        latest.map((reference) => (reference.id === targetId ? withUrlResult(reference, result) : reference)),
      );
      ctx.showToast("取得した書誌情報を既存PDFへ紐付けました");
    } else {
      const reference = referenceFromUrlResult(result);
      ctx.setRefs((latest) => [reference, ...latest]);
      ctx.showToast("確認した書誌情報を文献リストへ追加しました");
    }
    return true;
  });

  const lookup = useStableCallback(async (text: string) => {
    const selected = ctx.refItem;
    const trimmed = text.trim();
    if (!selected || trimmed === "") return;
    if (!isWebAddress(trimmed)) {
      await operations.databaseSearch(trimmed);
      return;
    }
    ctx.setBusy("URLから書誌情報を読み込んでいます");
    try {
      const result = await operations.importFromUrl(trimmed);
      ctx.setRefs((latest) =>
        latest.map((reference) => (reference.id === selected.id ? withUrlResult(reference, result) : reference)),
      );
      ctx.setExternalHits([]);
      ctx.showToast(
        result.status === "confirmed"
          ? "URLの書誌情報をこの文献へ紐付けて確定しました"
          : "URLを紐付けました。取得できなかった項目は要確認です",
      );
    } catch (error) {
      ctx.showToast(messageOf(error, "URLを読み込めませんでした"));
    } finally {
      ctx.setBusy("");
    }
  });

  const editTemplates = useStableCallback((kind: CitationTemplate["kind"]) => {
    controls.setTemplateMode(kind === "bibliography" ? "bibliography" : "citation");
    controls.setTab("templates");
    ctx.setView("settings");
  });

  return {
    copy,
    openPdf,
    openWebPage,
    removeReference,
    resetAllData,
    open,
    addManual,
    previewReferenceUrl,
    confirmReferenceUrl,
    lookup,
    editTemplates,
  };
}

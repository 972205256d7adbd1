import { patchReference, type AppContext } from "../store/appContext";
import { referenceFingerprint } from "../store/reference";
import type { LookupHit, Reference } from "../store/types";
import { confirmsEntry, mergeHitFields } from "./confirmation";
import { searchAllDatabases } from "./search";

function errorMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}

/** The reconciliation fields and merged bibliographic fields that a used hit writes into an entry. */
function applyHit(entry: Reference, hit: LookupHit, confirmed: boolean, fingerprint: string): Partial<Reference> {
  return {
    ...mergeHitFields(hit, entry),
    status: confirmed ? "confirmed" : "unconfirmed",
    reconciliationStatus: confirmed ? "matched" : "candidate",
    reconciliationSource: hit.source ?? "",
    reconciliationFingerprint: fingerprint,
  };
}

function notFoundFields(fingerprint: string): Partial<Reference> {
  return { reconciliationStatus: "not-found", reconciliationSource: "", reconciliationFingerprint: fingerprint };
}

/** Reconciles the selected entry, by its own titles or by the words the user typed. */
export async function databaseSearch(context: AppContext, words?: string): Promise<void> {
  const selected = context.refItem;
  if (!selected) return;
  context.setBusy("文献データベースを横断検索しています");
  try {
    const typed = (words ?? "").trim();
    const searched = typed !== "" ? { ...selected, title: typed } : selected;
    const hits = await searchAllDatabases(searched, context.settings);
    context.setExternalHits(hits);
    const fingerprint = referenceFingerprint(searched);
    const [top] = hits;
    if (!top) {
      context.update(notFoundFields(fingerprint));
      context.showToast("信頼できる書誌候補は見つかりませんでした");
      return;
    }
    const confirmed = confirmsEntry(searched, top);
    const now = new Date().toISOString();
    context.setRefs((latest) => {
      const current = latest.find((reference) => reference.id === selected.id);
      if (!current) return latest;
      return patchReference(latest, selected.id, applyHit(current, top, confirmed, fingerprint), now);
    });
    context.showToast(
      confirmed ? `${top.source}の高一致候補を自動確定しました` : `${top.source}の最上位候補を入力しました。要確認です`,
    );
    context.setView("detail");
  } catch (error) {
    context.showToast(errorMessage(error, "文献データベース検索に失敗しました"));
  } finally {
    context.setBusy("");
  }
}

interface BulkOutcome {
  hit: LookupHit;
  confirmed: boolean;
}

interface BulkResults {
  outcomes: Map<string, BulkOutcome>;
  failed: Set<string>;
}

const bulkOptions = { retryFailed: false, maxTitleVariants: 2, fastMode: true };
const bulkWorkers = 2;

async function searchInTurn(context: AppContext, entries: readonly Reference[], label: string): Promise<BulkResults> {
  const results: BulkResults = { outcomes: new Map(), failed: new Set() };
  const showProgress = (done: number) => context.setBusy(`${label}中 ${done} / ${entries.length}件`);
  let next = 0;
  let done = 0;
  const work = async () => {
    while (next < entries.length) {
      const entry = entries[next++];
      try {
        const [top] = await searchAllDatabases(entry, context.settings, bulkOptions);
        if (top) results.outcomes.set(entry.id, { hit: top, confirmed: confirmsEntry(entry, top) });
      } catch {
        results.failed.add(entry.id);
      }
      showProgress(++done);
    }
  };
  showProgress(0);
  await Promise.all(Array.from({ length: Math.min(bulkWorkers, entries.length) }, work));
  return results;
}

/** The latest library with the run's results written into its entries, found by id. */
function applyBulkResults(
  latest: Reference[],
  runIds: ReadonlySet<string>,
  results: BulkResults,
  now: string,
): Reference[] {
  return latest.map((reference) => {
    if (!runIds.has(reference.id) || results.failed.has(reference.id)) return reference;
    const fingerprint = referenceFingerprint(reference);
    const outcome = results.outcomes.get(reference.id);
    const fields = outcome
      ? applyHit(reference, outcome.hit, outcome.confirmed, fingerprint)
      : notFoundFields(fingerprint);
    return { ...reference, ...fields, updatedAt: now };
  });
}

function bulkSummary(total: number, results: BulkResults, unchanged: number): string {
  const outcomes = [...results.outcomes.values()];
  const confirmed = outcomes.filter((outcome) => outcome.confirmed).length;
  const notFound = total - outcomes.length - results.failed.size;
  let text = `高一致${confirmed}件を自動確定、候補採用・要確認${outcomes.length - confirmed}件`;
  if (notFound > 0) text += `、候補なし${notFound}件`;
  if (results.failed.size > 0) text += `、接続待ちを打ち切った${results.failed.size}件は後から再照合できます`;
  if (unchanged > 0) text += `、変更なし${unchanged}件は再検索を省略`;
  return text;
}

/** Reconciles the entries two at a time and writes all results into the library at once. */
export async function reconcileReferences(
  context: AppContext,
  entries: readonly Reference[],
  label: string,
  unchanged = 0,
): Promise<void> {
  try {
    const results = await searchInTurn(context, entries, label);
    const now = new Date().toISOString();
    const runIds = new Set(entries.map((entry) => entry.id));
    context.setRefs((latest) => applyBulkResults(latest, runIds, results, now));
    context.setView("library");
    context.showToast(bulkSummary(entries.length, results, unchanged));
  } catch (error) {
    context.showToast(errorMessage(error, "一括照合に失敗しました"));
  } finally {
    context.setBusy("");
  }
}

/** The library screen's bulk action: skips entries searched before without result and unchanged since. */
export async function bulkDatabaseSearch(context: AppContext, ids: readonly string[]): Promise<void> {
  const wanted = new Set(ids);
  const chosen = context.references.filter((reference) => wanted.has(reference.id));
  if (chosen.length === 0) return;
  const remaining = chosen.filter(
    (reference) =>
      reference.reconciliationStatus !== "not-found" ||
      reference.reconciliationFingerprint !== referenceFingerprint(reference),
  );
  if (remaining.length === 0) {
    context.showToast("前回の照合後に書誌情報が変わっていないため、同じ検索は繰り返しません");
    return;
  }
  await reconcileReferences(context, remaining, "一括照合", chosen.length - remaining.length);
}

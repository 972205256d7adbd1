import type { LookupHit, LookupOptions, Reference, Settings } from "../store/types";
import { searchCinii } from "./cinii";
import { isStrongHit } from "./confirmation";
import { searchCrossref } from "./crossref";
import { withoutRepeats } from "./hitList";
import { searchJstage } from "./jstage";
import { countFilledFields } from "./matching";
import { searchNdl } from "./ndl";

export interface SearchOptions {
  /** A source whose search fails is tried once more after a short wait. */
  retryFailed?: boolean;
  maxTitleVariants?: number;
  /** NDL Search and J-STAGE search only their first title form; NDL makes no fall-back search. */
  fastMode?: boolean;
}

interface LookupSource {
  source: string;
  search: (entry: Reference) => Promise<LookupHit[]>;
}

export type LookupSettings = Pick<Settings, "ciniiAppId" | "crossrefMailto">;

export const noSourceAnsweredMessage = "文献データベースへ接続できませんでした。候補なしには変更していません";
const retryDelayMs = 500;
const minimumVariantLength = 5;
const maximumHits = 12;

function lookupSources(settings: LookupSettings, options: LookupOptions): LookupSource[] {
  const sources: LookupSource[] = [];
  const appId = settings.ciniiAppId ?? "";
  if (appId.trim() !== "") {
    sources.push({ source: "CiNii Research", search: (entry) => searchCinii(entry, appId) });
  }
  sources.push(
    { source: "国立国会図書館（CiNii連携）", search: (entry) => searchNdl(entry, options) },
    { source: "J-STAGE", search: (entry) => searchJstage(entry, options) },
    { source: "Crossref", search: (entry) => searchCrossref(entry, settings.crossrefMailto ?? "") },
  );
  return sources;
}

/** The title and the title candidates worth searching, each trimmed, without repeats. */
export function titleVariants(entry: Reference, maximum: number): string[] {
  const texts = [entry.title, ...(entry.candidates.title ?? []).map((candidate) => candidate.value)];
  const variants: string[] = [];
  for (const text of texts) {
    const variant = text.trim();
    if (variant.length >= minimumVariantLength && !variants.includes(variant)) variants.push(variant);
  }
  const kept = variants.slice(0, maximum);
  return kept.length > 0 ? kept : [entry.title];
}

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** The source's hits, or undefined when it did not answer. */
async function askSource(source: LookupSource, entry: Reference, retryFailed: boolean): Promise<LookupHit[] | undefined> {
  try {
    return await source.search(entry);
  } catch {
    if (!retryFailed) return undefined;
  }
  await wait(retryDelayMs);
  try {
    return await source.search(entry);
  } catch {
    return undefined;
  }
}

/**
 * Asks every catalogue about the entry, one title variant after another until one gives a strong
 * hit, and returns the best hits without repeats. Fails only when no catalogue answered at all.
 */
export async function searchAllDatabases(
  entry: Reference,
  settings: LookupSettings,
  options: SearchOptions = {},
): Promise<LookupHit[]> {
  const retryFailed = options.retryFailed !== false;
  const sources = lookupSources(settings, { fast: options.fastMode === true });
  const collected: LookupHit[] = [];
  let answers = 0;
  for (const variant of titleVariants(entry, options.maxTitleVariants ?? 4)) {
    const searched = { ...entry, title: variant };
    const results = await Promise.all(sources.map((source) => askSource(source, searched, retryFailed)));
    const variantHits: LookupHit[] = [];
    results.forEach((hits, index) => {
      if (hits === undefined) return;
      answers++;
      for (const hit of hits) variantHits.push({ ...hit, source: sources[index].source });
    });
    collected.push(...variantHits);
    if (variantHits.some(isStrongHit)) break;
  }
  if (answers === 0) throw new Error(noSourceAnsweredMessage);
  const sorted = [...collected].sort(
    (a, b) => b.matchScore - a.matchScore || countFilledFields(b) - countFilledFields(a),
  );
  return withoutRepeats(sorted, "title").slice(0, maximumHits);
}

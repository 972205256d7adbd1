export const doiResolverHost = "doi.org";
export const ciniiResearchHost = "cir.nii.ac.jp";

const ciniiRecordPath = /^\/crid\/(\d+)/;

/**
 * The DOI of a DOI-resolver link: its path without the first "/", percent-decoded; empty for any
 * other URL and for the resolver's bare address. A malformed escape throws.
 */
export function doiFromResolverUrl(url: URL): string {
  const host = url.hostname.startsWith("www.") ? url.hostname.slice(4) : url.hostname;
  if (host !== doiResolverHost) return "";
  return decodeURIComponent(url.pathname.slice(1));
}

/** The record number of a CiNii Research record page, or empty. */
export function ciniiRecordNumber(url: URL): string {
  if (url.hostname !== ciniiResearchHost) return "";
  return ciniiRecordPath.exec(url.pathname)?.[1] ?? "";
}

/** A title to fall back on: the search words in `q`, else the last path segment. */
export function fallbackTitle(url: URL, isCiniiRecord: boolean): string {
  let text = url.searchParams.get("q") ?? "";
  if (text === "" && !isCiniiRecord) {
    const segments = url.pathname.split("/").filter((segment) => segment !== "");
    text = segments[segments.length - 1] ?? "";
  }
  return decodeURIComponent(text).replace(/[-_]+/g, " ").trim();
}

import type { Reference } from "../../store/types";

export function metadataLine(reference: Reference): string {
  return [
    reference.journal,
    reference.year,
    reference.volume && `${reference.volume}巻`,
    reference.issue && `${reference.issue}号`,
    reference.pages,
  ]
    .filter((part) => part !== "")
    .join("・");
}

export function badgeText(reference: Reference): string {
  const source = reference.reconciliationSource ?? "";
  switch (reference.reconciliationStatus) {
    case "matched":
      return `${source || "DB"}一致`;
    case "candidate":
      return source ? `候補採用・要確認（${source}）` : "候補採用・要確認";
    case "not-found":
      return "候補なし";
    default:
      return reference.status === "confirmed" ? "確認済" : "要確認";
  }
}

export function badgeClassName(reference: Reference): string {
  return reference.reconciliationStatus === "not-found" ? `${reference.status} notFound` : reference.status;
}

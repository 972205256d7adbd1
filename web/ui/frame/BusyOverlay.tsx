import { LoaderCircle } from "lucide-react";

/** Steps that talk to the catalogues say so; everything else stays on this computer. */
function busyHint(text: string): string {
  return text.includes("照合") || text.includes("データベース")
    ? "PDF本体は送信せず、検索語だけを文献DBへ送ります"
    : "この処理はPC内で行われます";
}

export function BusyOverlay({ text }: { text: string }) {
  return (
    <div className="busy" role="status" aria-live="polite">
      <LoaderCircle className="spin" />
      <b>{text}</b>
      <small>{busyHint(text)}</small>
    </div>
  );
}

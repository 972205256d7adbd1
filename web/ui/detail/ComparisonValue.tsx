import { Clipboard } from "lucide-react";

interface ComparisonValueProps {
  kind: "extracted" | "external";
  value: string;
  adopt: () => void;
  copy: (text: string, message?: string) => void;
}

export function ComparisonValue({ kind, value, adopt, copy }: ComparisonValueProps) {
  const empty = value === "";
  return (
    <div className={`comparisonValue ${kind}`}>
      <span>{empty ? "—" : value}</span>
      <button type="button" disabled={empty} onClick={adopt}>
        採用
      </button>
      <button
        type="button"
        disabled={empty}
        title="この値をコピー"
        aria-label={`${empty ? "空欄" : value}をコピー`}
        onClick={() => copy(value, "値をコピーしました")}
      >
        <Clipboard />
      </button>
    </div>
  );
}

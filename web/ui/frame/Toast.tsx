import { Check } from "lucide-react";

export function Toast({ text }: { text: string }) {
  return (
    <div className="toast" role="status">
      <Check />
      {text}
    </div>
  );
}

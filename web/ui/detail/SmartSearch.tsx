import { Search, X } from "lucide-react";
import type { KeyboardEvent } from "react";
import { isComposingKey } from "../shared/composition";
import { isWebAddress } from "../shared/webAddress";

interface SmartSearchProps {
  text: string;
  setText: (text: string) => void;
  lookup: (text: string) => void;
}

export function SmartSearch({ text, setText, lookup }: SmartSearchProps) {
  const blank = text.trim() === "";
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || isComposingKey(event) || blank) return;
    event.preventDefault();
    lookup(text);
  };
  return (
    <div className="detailSmartSearch">
      <Search />
      <input
        value={text}
        placeholder="タイトル・検索語、またはCiNii等のURLを貼り付け"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <button
        type="button"
        className="clearSearchButton"
        title="入力を消去"
        aria-label="検索欄を消去"
        disabled={text === ""}
        onClick={() => setText("")}
      >
        <X />
      </button>
      <button type="button" className="primary" disabled={blank} onClick={() => lookup(text)}>
        {isWebAddress(text) ? "URLからこの文献を確定" : "この語句で検索"}
      </button>
    </div>
  );
}

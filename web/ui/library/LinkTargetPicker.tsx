import { Check, ChevronDown, Search } from "lucide-react";
import { useMemo } from "react";
import type { Reference } from "../../store/types";
import { referenceLabel } from "../shared/referenceText";
import { targetOptionsFor, type UrlImportState } from "./useUrlImport";

interface LinkTargetPickerProps {
  state: UrlImportState;
  refs: Reference[];
}

function TargetOption({ selected, label, choose }: { selected: boolean; label: string; choose: () => void }) {
  return (
    <button type="button" role="option" aria-selected={selected} className={selected ? "selected" : ""} onClick={choose}>
      {selected && <Check />}
      {label}
    </button>
  );
}

export function LinkTargetPicker({ state, refs }: LinkTargetPickerProps) {
  const target = refs.find((reference) => reference.id === state.linkTargetId);
  const options = useMemo(() => targetOptionsFor(refs, state.targetSearch), [refs, state.targetSearch]);
  return (
    <div className="urlTargetPicker">
      <button
        type="button"
        className="urlTargetPickerButton"
        aria-expanded={state.targetPickerOpen}
        onClick={state.toggleTargetPicker}
      >
        {target ? `既存PDFへ紐づけ：${referenceLabel(target)}` : "新規文献として追加"}
        <ChevronDown />
      </button>
      {state.targetPickerOpen && (
        <div className="urlTargetMenu">
          <div className="urlTargetSearch">
            <Search />
            <input
              autoFocus
              value={state.targetSearch}
              placeholder="既存文献をタイトル・著者で検索"
              onChange={(event) => state.setTargetSearch(event.target.value)}
            />
          </div>
          <div className="urlTargetOptions" role="listbox">
            <TargetOption
              selected={!target}
              label="新規文献として追加（既存PDFとは紐づけません）"
              choose={() => state.chooseTarget("")}
            />
            {options.length === 0 ? (
              <p>一致する既存文献がありません</p>
            ) : (
              options.map((reference) => (
                <TargetOption
                  key={reference.id}
                  selected={reference.id === state.linkTargetId}
                  label={referenceLabel(reference)}
                  choose={() => state.chooseTarget(reference.id)}
                />
              ))
            )}
          </div>
        </div>
      )}
    </div>
  );
}

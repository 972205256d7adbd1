import { useState, type KeyboardEvent } from "react";
import { isComposingKey } from "../shared/composition";
import { splitTagText, uniqueInOrder } from "../shared/tagText";
import { RowIcon } from "./RowIcon";

interface TagEditorProps {
  tags: string[];
  onCommit: (tags: string[]) => void;
  placeholder?: string;
}

export function TagEditor({ tags, onCommit, placeholder = "タグを入力" }: TagEditorProps) {
  const [pending, setPending] = useState("");

  const commit = () => {
    const pieces = splitTagText(pending);
    if (pieces.length === 0) return;
    onCommit(uniqueInOrder([...tags, ...pieces]));
    setPending("");
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || isComposingKey(event)) return;
    event.preventDefault();
    commit();
  };

  return (
    <div className="tagChipEditor">
      {tags.length > 0 && (
        <div className="tagChips">
          {uniqueInOrder(tags).map((tag) => (
            <button
              key={tag}
              type="button"
              className="tagChip"
              title={`タグ「${tag}」を削除`}
              aria-label={`タグ「${tag}」を削除`}
              onClick={() => onCommit(tags.filter((other) => other !== tag))}
            >
              {tag}
              <RowIcon name="tagRemove" />
            </button>
          ))}
        </div>
      )}
      <div className="tagAddLine">
        <input
          value={pending}
          placeholder={placeholder}
          onChange={(event) => setPending(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={commit}
        />
        <kbd>Enter</kbd>
      </div>
    </div>
  );
}

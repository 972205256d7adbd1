import { useState, type KeyboardEvent } from "react";
import { isComposingKey } from "../shared/composition";
import { splitTagText, uniqueInOrder } from "../shared/tagText";
import { RowIcon } from "./RowIcon";

interface TagEditorProps {
  tags: string[];
  onCommit: (tags: string[]) => void;
  placeholder?: string;
  /**
   * Whose tags these are: a pending text belongs to its owner, so an editor that goes on to show
   * another entry's tags (a library row's element reused as the list scrolls) starts empty.
   */
  owner?: string;
}

export function TagEditor({ tags, onCommit, placeholder = "タグを入力", owner }: TagEditorProps) {
  const [typed, setTyped] = useState({ owner, text: "" });
  const pending = typed.owner === owner ? typed.text : "";
  const setPending = (text: string) => setTyped({ owner, text });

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
          {uniqueInOrder(tags).map((tag, at) => (
            <button
              // By place, so that a chip's element shows whichever tag stands there.
              key={at}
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

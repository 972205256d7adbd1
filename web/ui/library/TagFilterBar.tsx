import { Sparkles, Tags } from "lucide-react";
import { memo } from "react";
import type { ReconciliationStatus } from "../../store/types";

export type StatusFilter = "" | ReconciliationStatus;

const statusButtons: ReadonlyArray<readonly [StatusFilter, string]> = [
  ["", "全状態"],
  ["matched", "一致"],
  ["candidate", "候補採用・要確認"],
  ["not-found", "候補なし"],
];

interface TagFilterBarProps {
  allTags: string[];
  tagFilter: string;
  setTagFilter: (tag: string) => void;
  statusFilter: StatusFilter;
  setStatusFilter: (status: StatusFilter) => void;
  selectAll: () => void;
  bulkTag: string;
  setBulkTag: (tag: string) => void;
  bulkNewTag: string;
  setBulkNewTag: (text: string) => void;
  applyBulkTag: (mode: "add" | "remove") => void;
  listCount: number;
  bulkReconcile: () => void;
  setShownSelected: (selected: boolean) => void;
}

function TagFilterBarView(props: TagFilterBarProps) {
  const noList = props.listCount === 0;
  return (
    <section className="tagBar tagBarUnified">
      <Tags />
      <span className="tagToolbarLabel">絞り込み</span>
      <button
        type="button"
        className={props.tagFilter === "" ? "active" : ""}
        title="絞り込みを解除して全件を選択"
        onClick={props.selectAll}
      >
        すべて（全件選択）
      </button>
      {props.allTags.map((tag) => (
        <button
          key={tag}
          type="button"
          className={props.tagFilter === tag ? "active" : ""}
          onClick={() => props.setTagFilter(tag)}
        >
          {tag}
        </button>
      ))}
      <span className="tagFilterDivider" />
      <span className="tagToolbarLabel">照合状態</span>
      {statusButtons.map(([status, label]) => (
        <button
          key={label}
          type="button"
          className={props.statusFilter === status ? "active" : ""}
          onClick={() => props.setStatusFilter(status)}
        >
          {label}
        </button>
      ))}
      <span className="tagBarSpacer" />
      <select
        className="bulkTagSelect"
        aria-label="既存タグ"
        value={props.bulkTag}
        onChange={(event) => props.setBulkTag(event.target.value)}
      >
        <option value="">タグを選択</option>
        {props.allTags.map((tag) => (
          <option key={tag} value={tag}>
            {tag}
          </option>
        ))}
      </select>
      <input
        className="bulkNewTagInput"
        value={props.bulkNewTag}
        placeholder="新しいタグ（例：福祉/家族）"
        onChange={(event) => props.setBulkNewTag(event.target.value)}
      />
      <button
        type="button"
        disabled={noList || (props.bulkTag === "" && props.bulkNewTag.trim() === "")}
        onClick={() => props.applyBulkTag("add")}
      >
        選択中へ一括追加
      </button>
      <button type="button" disabled={noList || props.bulkTag === ""} onClick={() => props.applyBulkTag("remove")}>
        選択中から一括削除
      </button>
      <button type="button" className="bulkVerifyButton" disabled={noList} onClick={props.bulkReconcile}>
        <Sparkles /> 選択中を一括照合・確定 {props.listCount}件
      </button>
      <button type="button" onClick={() => props.setShownSelected(true)}>
        表示中を選択
      </button>
      <button type="button" onClick={() => props.setShownSelected(false)}>
        選択解除
      </button>
    </section>
  );
}

/** Re-renders only when its own props change, not on every edit of an entry. */
export const TagFilterBar = memo(TagFilterBarView);

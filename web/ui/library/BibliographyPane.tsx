import { Copy, GripVertical, Settings, Tags, X } from "lucide-react";
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { memo, useCallback, useRef, useState, type DragEvent } from "react";
import { bibliographySortOrders } from "../../citation/bibliography";
import { renderCitation } from "../../citation/render";
import { defaultTemplateOfKind } from "../../citation/templates";
import type { BibliographySortOrder, CitationTemplate, Reference } from "../../store/types";
import type { DropPosition } from "./listOrder";
import { withIndexes } from "./rowWindow";

// One line of text; longer lines are measured as they render.
const estimatedItemHeight = 32;
// The scroller's greatest height in the stylesheet: the first render already holds the items in view.
const scrollerHeight = 150;
// Within this distance of the list's top or bottom edge a dragged item scrolls the list.
const autoScrollEdge = 28;
const autoScrollStep = 18;

export interface BibliographyPaneProps {
  listEntries: Reference[];
  allTags: string[];
  templates: CitationTemplate[];
  tagPick: string;
  setTagPick: (tag: string) => void;
  setBibliographyDefault: (templateId: string) => void;
  sortOnce: (order: BibliographySortOrder) => void;
  moveListEntry: (draggedId: string, targetId: string, position: DropPosition) => void;
  clearListSelection: () => void;
  addTagToList: () => void;
  selectEveryEntry: () => void;
  removeFromList: (id: string) => void;
  copyList: () => void;
  editTemplates: (kind: CitationTemplate["kind"]) => void;
}

interface DropTarget {
  id: string;
  position: DropPosition;
}

function itemClassName(id: string, draggedId: string, dropTarget: DropTarget | null): string {
  if (id === draggedId) return "dragging";
  if (dropTarget?.id === id) return dropTarget.position === "before" ? "drop-before" : "drop-after";
  return "";
}

function BibliographyPaneView(props: BibliographyPaneProps) {
  const [draggedId, setDraggedId] = useState("");
  const [dropTarget, setDropTarget] = useState<DropTarget | null>(null);
  // A drop may arrive before the drag's last state change has been rendered, so it reads these.
  const dragNow = useRef<{ draggedId: string; dropTarget: DropTarget | null }>({ draggedId: "", dropTarget: null });
  const scrollerRef = useRef<HTMLDivElement>(null);
  const bibliographyTemplates = props.templates.filter((template) => template.kind === "bibliography");
  const currentStyle = defaultTemplateOfKind(props.templates, "bibliography");
  const lineBody = currentStyle?.body ?? "";
  const { listEntries } = props;

  // The dragged item stays in the page while the list scrolls under it, so its drag can end.
  const draggedIndex = draggedId === "" ? -1 : listEntries.findIndex((entry) => entry.id === draggedId);
  const rangeExtractor = useCallback(
    (range: Range) => withIndexes(defaultRangeExtractor(range), [draggedIndex]),
    [draggedIndex],
  );
  const getItemKey = useCallback((index: number) => listEntries[index].id, [listEntries]);
  const virtualizer = useVirtualizer({
    count: listEntries.length,
    getScrollElement: () => scrollerRef.current,
    estimateSize: () => estimatedItemHeight,
    overscan: 8,
    initialRect: { width: 0, height: scrollerHeight },
    getItemKey,
    rangeExtractor,
  });

  const scrollNearEdge = (event: DragEvent<HTMLDivElement>) => {
    if (dragNow.current.draggedId === "") return;
    const scroller = event.currentTarget;
    const box = scroller.getBoundingClientRect();
    if (event.clientY < box.top + autoScrollEdge) scroller.scrollTop -= autoScrollStep;
    else if (event.clientY > box.bottom - autoScrollEdge) scroller.scrollTop += autoScrollStep;
  };

  const startDrag = (id: string) => {
    dragNow.current = { draggedId: id, dropTarget: null };
    setDraggedId(id);
  };

  const aimAt = (target: DropTarget | null) => {
    dragNow.current.dropTarget = target;
    setDropTarget(target);
  };

  const endDrag = () => {
    dragNow.current = { draggedId: "", dropTarget: null };
    setDraggedId("");
    setDropTarget(null);
  };

  const dragOver = (event: DragEvent<HTMLLIElement>, id: string) => {
    event.preventDefault();
    if (id === dragNow.current.draggedId) {
      aimAt(null);
      return;
    }
    const box = event.currentTarget.getBoundingClientRect();
    const position = event.clientY < box.top + box.height / 2 ? "before" : "after";
    const aimed = dragNow.current.dropTarget;
    if (aimed?.id !== id || aimed.position !== position) aimAt({ id, position });
  };

  const drop = (event: DragEvent, id: string) => {
    event.preventDefault();
    event.stopPropagation();
    const { draggedId: dragged, dropTarget: aimed } = dragNow.current;
    if (aimed?.id === id) props.moveListEntry(dragged, id, aimed.position);
    endDrag();
  };

  return (
    <section className="bibliographyBuilder bibliographyWorkspace libraryBibliography">
      <div className="bibliographyBuilderHead">
        <b>文献リスト：{props.listEntries.length}件</b>
        <label>
          引用形式
          <select
            className="bibliographyStyleSelect"
            aria-label="文献リストの引用形式"
            value={currentStyle?.id ?? ""}
            onChange={(event) => props.setBibliographyDefault(event.target.value)}
          >
            {bibliographyTemplates.map((template) => (
              <option key={template.id} value={template.id}>
                {template.name}
              </option>
            ))}
          </select>
        </label>
        <label>
          一度だけ並べ替え
          <select
            className="bibliographyStyleSelect bibliographySortSelect"
            aria-label="文献リストの並び順"
            value=""
            onChange={(event) => {
              if (event.target.value) props.sortOnce(event.target.value as BibliographySortOrder);
            }}
          >
            <option value="">並び順を選択</option>
            {bibliographySortOrders.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <small>並べ替え後もドラッグ調整できます。漢字の正確な五十音順には読み情報が必要です。</small>
        <div className="actions">
          <button type="button" onClick={() => props.editTemplates("bibliography")}>
            <Settings /> 引用形式を編集
          </button>
          <button type="button" onClick={props.clearListSelection}>
            選択を解除
          </button>
          <button type="button" className="primary" disabled={props.listEntries.length === 0} onClick={props.copyList}>
            <Copy /> 文献リストをコピー
          </button>
        </div>
      </div>
      <div className="bibliographyTagSelect">
        <Tags />
        <label>
          タグから文献を選択
          <select value={props.tagPick} onChange={(event) => props.setTagPick(event.target.value)}>
            <option value="">タグを選択</option>
            {props.allTags.map((tag) => (
              <option key={tag} value={tag}>
                {tag}
              </option>
            ))}
          </select>
        </label>
        <button type="button" disabled={props.tagPick === ""} onClick={props.addTagToList}>
          このタグの文献を追加
        </button>
        <button type="button" onClick={props.selectEveryEntry}>
          すべて追加
        </button>
      </div>
      {listEntries.length > 0 ? (
        <div className="bibliographyScroller" ref={scrollerRef} onDragOver={scrollNearEdge}>
          <ol style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map(({ index, key, start }) => {
              const entry = listEntries[index];
              return (
                <li
                  key={key}
                  ref={virtualizer.measureElement}
                  data-index={index}
                  value={index + 1}
                  style={{ transform: `translateY(${start}px)` }}
                  draggable
                  className={itemClassName(entry.id, draggedId, dropTarget)}
                  onDragStart={() => startDrag(entry.id)}
                  onDragOver={(event) => dragOver(event, entry.id)}
                  onDrop={(event) => drop(event, entry.id)}
                  onDragEnd={endDrag}
                >
                  <GripVertical className="bibliographyDragHandle" />
                  <span>{renderCitation(lineBody, entry)}</span>
                  <button
                    type="button"
                    title="文献リストから外す"
                    aria-label={`${entry.title || "この文献"}を文献リストから外す`}
                    onClick={() => props.removeFromList(entry.id)}
                  >
                    <X />
                  </button>
                </li>
              );
            })}
          </ol>
        </div>
      ) : (
        <p className="emptyBibliography">文献一覧で選択するか、タグから文献を追加してください</p>
      )}
    </section>
  );
}

/** Re-renders only when its entries, tags, templates or the picked tag change. */
export const BibliographyPane = memo(BibliographyPaneView);

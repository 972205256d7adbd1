import { Upload } from "lucide-react";
import { memo, useState, type DragEvent, type KeyboardEvent } from "react";

interface DropZoneProps {
  addPdf: () => void;
  addFiles: (files: File[]) => void;
}

/** Keeps the window-wide drop handler from importing the same files a second time. */
function holdDrag(event: DragEvent) {
  event.preventDefault();
  event.stopPropagation();
}

function DropZoneView({ addPdf, addFiles }: DropZoneProps) {
  const [dropActive, setDropActive] = useState(false);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    addPdf();
  };

  const onDragLeave = (event: DragEvent<HTMLElement>) => {
    holdDrag(event);
    const next = event.relatedTarget;
    if (!(next instanceof Node && event.currentTarget.contains(next))) setDropActive(false);
  };

  const onDrop = (event: DragEvent) => {
    holdDrag(event);
    setDropActive(false);
    addFiles(Array.from(event.dataTransfer.files));
  };

  const onDragOver = (event: DragEvent) => {
    holdDrag(event);
    setDropActive(true);
  };

  return (
    <section
      className={dropActive ? "libraryDropzone dragging" : "libraryDropzone"}
      role="button"
      tabIndex={0}
      onClick={addPdf}
      onKeyDown={onKeyDown}
      onDragEnter={onDragOver}
      onDragOver={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
    >
      <Upload />
      <div>
        <b>PDFをここにドラッグ＆ドロップ</b>
        <span>またはクリックしてPDFを選択</span>
      </div>
    </section>
  );
}

export const DropZone = memo(DropZoneView);

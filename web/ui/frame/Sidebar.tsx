import { BookOpen, FilePlusCorner, FileText, Settings, ShieldCheck } from "lucide-react";
import type { AppView } from "../../store/types";

// Made once: an element that is the same object as last time is not rendered again, so the
// icons are not redrawn on every edit made elsewhere in the window.
const icons = {
  brand: <BookOpen size={21} />,
  library: <FileText />,
  addPdf: <FilePlusCorner />,
  settings: <Settings />,
  privacy: <ShieldCheck />,
};

interface SidebarProps {
  view: AppView;
  showLibrary: () => void;
  addPdf: () => void;
  showSettings: () => void;
}

export function Sidebar({ view, showLibrary, addPdf, showSettings }: SidebarProps) {
  return (
    <aside>
      <div className="brand">
        <div className="brandmark">
          {icons.brand}
        </div>
        <div>
          <strong>
            文献庫 <span>Sorvane</span>
          </strong>
          <small>文系研究者のための文献管理ツール</small>
        </div>
      </div>
      <nav>
        <button type="button" className={view === "library" ? "active" : ""} onClick={showLibrary}>
          {icons.library}
          文献ライブラリ
        </button>
        <button type="button" onClick={addPdf}>
          {icons.addPdf}
          PDFを読み込む
        </button>
        <button type="button" className={view === "settings" ? "active" : ""} onClick={showSettings}>
          {icons.settings}
          設定
        </button>
      </nav>
      <div className="privacy">
        {icons.privacy}
        <div>
          <b>ローカルで安全に処理</b>
          <p>PDF本体は外部送信せず、検索語だけ文献DBへ送ります</p>
        </div>
      </div>
    </aside>
  );
}

import { BookOpen, FilePlusCorner, FileText, Settings, ShieldCheck } from "lucide-react";
import type { AppView } from "../../store/types";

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
          <BookOpen size={21} />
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
          <FileText />
          文献ライブラリ
        </button>
        <button type="button" onClick={addPdf}>
          <FilePlusCorner />
          PDFを読み込む
        </button>
        <button type="button" className={view === "settings" ? "active" : ""} onClick={showSettings}>
          <Settings />
          設定
        </button>
      </nav>
      <div className="privacy">
        <ShieldCheck />
        <div>
          <b>ローカルで安全に処理</b>
          <p>PDF本体は外部送信せず、検索語だけ文献DBへ送ります</p>
        </div>
      </div>
    </aside>
  );
}

import { Clipboard, ExternalLink, Sparkles } from "lucide-react";
import { useState } from "react";
import { renderCitation } from "../../citation/render";
import { defaultTemplateOfKind } from "../../citation/templates";
import type { CitationTemplate, LookupHit, Reference } from "../../store/types";
import { CompareTab } from "./CompareTab";
import { InfoTab } from "./InfoTab";

export interface ReferenceDetailProps {
  refItem: Reference;
  update: (patch: Partial<Reference>) => void;
  back: () => void;
  copy: (text: string, message?: string) => void;
  databaseSearch: (words?: string) => void;
  lookup: (text: string) => void;
  externalHits: LookupHit[];
  openPdf: () => void;
  runOcr: () => void;
  templates: CitationTemplate[];
  adoptAll: (hit: LookupHit) => void;
}

export function ReferenceDetail(props: ReferenceDetailProps) {
  const { refItem, update, copy, templates, externalHits } = props;
  const [tab, setTab] = useState<"info" | "compare">("info");
  const [chosenIndex, setChosenIndex] = useState(0);
  const [searchText, setSearchText] = useState("");
  const bibliographyText = () => renderCitation(defaultTemplateOfKind(templates, "bibliography")?.body ?? "", refItem);
  const confirmed = refItem.status === "confirmed";

  const showResults = () => {
    setTab("compare");
    props.databaseSearch();
  };
  const openCompareTab = () => {
    setTab("compare");
    if (externalHits.length === 0) props.databaseSearch();
  };

  return (
    <>
      <header className="pageHeader">
        <div>
          <button type="button" className="back" onClick={props.back}>
            ‹ 文献ライブラリ
          </button>
          <h1>{refItem.title || "書誌情報を確認"}</h1>
          {refItem.pdfName && <p>{refItem.pdfName}</p>}
        </div>
        <div className="actions">
          {refItem.pdfName && (
            <>
              <button type="button" onClick={props.openPdf}>
                <ExternalLink />
                PDFを開く
              </button>
              <button type="button" onClick={props.runOcr}>
                <Sparkles />
                OCR実行
              </button>
            </>
          )}
          <button type="button" onClick={() => copy(bibliographyText(), "参考文献表記をコピーしました")}>
            <Clipboard />
            表記をコピー
          </button>
          <button
            type="button"
            className="primary"
            onClick={() => update({ status: confirmed ? "unconfirmed" : "confirmed" })}
          >
            {confirmed ? "未確認に戻す" : "確認済みにする"}
          </button>
        </div>
      </header>
      <div className="tabs">
        <button type="button" className={tab === "info" ? "active" : ""} onClick={() => setTab("info")}>
          書誌情報
        </button>
        <button type="button" className={tab === "compare" ? "active" : ""} onClick={openCompareTab}>
          検索候補を選ぶ{externalHits.length > 0 && `（${externalHits.length}）`}
        </button>
      </div>
      {tab === "info" ? (
        <InfoTab refItem={refItem} update={update} copy={copy} templates={templates} showResults={showResults} />
      ) : (
        <CompareTab
          refItem={refItem}
          update={update}
          copy={copy}
          databaseSearch={props.databaseSearch}
          lookup={props.lookup}
          hits={externalHits}
          chosenIndex={chosenIndex}
          choose={setChosenIndex}
          searchText={searchText}
          setSearchText={setSearchText}
          adoptAll={props.adoptAll}
        />
      )}
    </>
  );
}

import type { CitationTemplate, Reference } from "../../store/types";
import { TemplateEditor } from "../templates/TemplateEditor";

type TemplateMode = "bibliography" | "citation";
type SettingsTab = "templates" | "app";

interface SettingsGapProps {
  tab: SettingsTab;
  setTab: (tab: SettingsTab) => void;
  templateMode: TemplateMode;
  setTemplateMode: (mode: TemplateMode) => void;
  templates: CitationTemplate[];
  setTemplates: (templates: CitationTemplate[]) => void;
  refs: Reference[];
  copy: (text: string, message?: string) => void;
}

/** The settings page with its template tabs, shown until the application settings are part of the interface. */
export function SettingsGap(props: SettingsGapProps) {
  const { tab, setTab, templateMode, setTemplateMode } = props;
  const showTemplates = (mode: TemplateMode) => {
    setTemplateMode(mode);
    setTab("templates");
  };
  const templateTab = (mode: TemplateMode) => (tab === "templates" && templateMode === mode ? "active" : "");
  return (
    <>
      <header className="pageHeader">
        <div>
          <h1>設定</h1>
          <p>引用形式、バックアップ、PDF解析をまとめて設定します</p>
        </div>
      </header>
      <div className="libraryModeTabs settingsHubTabs">
        <button type="button" className={templateTab("bibliography")} onClick={() => showTemplates("bibliography")}>
          文献リストの形式
        </button>
        <button type="button" className={templateTab("citation")} onClick={() => showTemplates("citation")}>
          文中引用の形式
        </button>
        <button type="button" className={tab === "app" ? "active" : ""} onClick={() => setTab("app")}>
          アプリ・バックアップ
        </button>
      </div>
      <div className="settingsHubPane">
        {tab === "templates" ? (
          <TemplateEditor
            templates={props.templates}
            setTemplates={props.setTemplates}
            refs={props.refs}
            copy={props.copy}
            mode={templateMode}
          />
        ) : (
          <p className="emptyLibrary">この機能はまだ利用できません</p>
        )}
      </div>
    </>
  );
}

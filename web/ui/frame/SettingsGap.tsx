type TemplateMode = "bibliography" | "citation";
type SettingsTab = "templates" | "app";

interface SettingsGapProps {
  tab: SettingsTab;
  setTab: (tab: SettingsTab) => void;
  templateMode: TemplateMode;
  setTemplateMode: (mode: TemplateMode) => void;
}

/** The settings page's frame, shown until its editors are part of the interface. */
export function SettingsGap({ tab, setTab, templateMode, setTemplateMode }: SettingsGapProps) {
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
        <p className="emptyLibrary">この機能はまだ利用できません</p>
      </div>
    </>
  );
}

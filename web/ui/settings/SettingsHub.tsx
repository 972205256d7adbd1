import type { CitationTemplate, Reference } from "../../store/types";
import { TemplateEditor } from "../templates/TemplateEditor";
import type { TemplateMode } from "../templates/templateRules";
import { SettingsScreen, type SettingsScreenProps } from "./SettingsScreen";

export type SettingsTab = "templates" | "app";

export interface SettingsHubProps extends SettingsScreenProps {
  tab: SettingsTab;
  setTab: (tab: SettingsTab) => void;
  templateMode: TemplateMode;
  setTemplateMode: (mode: TemplateMode) => void;
  templates: CitationTemplate[];
  setTemplates: (templates: CitationTemplate[]) => void;
  refs: Reference[];
  copy: (text: string, message?: string) => void;
}

const templateTabs: Array<[TemplateMode, string]> = [
  ["bibliography", "文献リストの形式"],
  ["citation", "文中引用の形式"],
];

export function SettingsHub(props: SettingsHubProps) {
  const { tab, setTab, templateMode, setTemplateMode } = props;
  return (
    <>
      <header className="pageHeader">
        <div>
          <h1>設定</h1>
          <p>引用形式、バックアップ、PDF解析をまとめて設定します</p>
        </div>
      </header>
      <div className="libraryModeTabs settingsHubTabs">
        {templateTabs.map(([mode, label]) => (
          <button
            key={mode}
            type="button"
            className={tab === "templates" && templateMode === mode ? "active" : undefined}
            onClick={() => {
              setTemplateMode(mode);
              setTab("templates");
            }}
          >
            {label}
          </button>
        ))}
        <button type="button" className={tab === "app" ? "active" : undefined} onClick={() => setTab("app")}>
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
          <SettingsScreen
            settings={props.settings}
            setSettings={props.setSettings}
            refs={props.refs}
            onReset={props.onReset}
            exportBackup={props.exportBackup}
            restoreBackup={props.restoreBackup}
            exportJson={props.exportJson}
            exportCsv={props.exportCsv}
          />
        )}
      </div>
    </>
  );
}

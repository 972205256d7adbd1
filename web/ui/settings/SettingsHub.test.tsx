// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, expect, it, vi } from "vitest";
import { defaultSettings } from "../../store/appState";
import type { TemplateMode } from "../templates/templateRules";
import { templates } from "../testing/fixtures";
import { SettingsHub, type SettingsTab } from "./SettingsHub";

vi.mock("../../store/fileStore", () => ({
  autoBackupFileName: "Sorvane-meridane-quorvel-auto-backup.zip",
  storedPdfIds: vi.fn(async () => new Set()),
  loadLatestAutoBackup: vi.fn(async () => undefined),
  loadLatestAutoBackupTime: vi.fn(async () => ""),
  getBackupFolderName: vi.fn(async () => ""),
  chooseBackupFolder: vi.fn(),
  loadFolderWriteFailure: vi.fn(async () => undefined),
}));

afterEach(cleanup);

function Hub() {
  const [tab, setTab] = useState<SettingsTab>("templates");
  const [templateMode, setTemplateMode] = useState<TemplateMode>("bibliography");
  const [list, setList] = useState(templates);
  return (
    <SettingsHub
      tab={tab}
      setTab={setTab}
      templateMode={templateMode}
      setTemplateMode={setTemplateMode}
      templates={list}
      setTemplates={setList}
      refs={[]}
      copy={() => {}}
      settings={{ ...defaultSettings }}
      setSettings={() => {}}
      onReset={() => {}}
      exportBackup={() => {}}
      restoreBackup={() => {}}
      exportJson={() => {}}
      exportCsv={() => {}}
    />
  );
}

const activeTab = () => document.querySelector(".settingsHubTabs button.active")?.textContent;

it("shows the editor for each template tab and the settings screen for the application tab", async () => {
  render(<Hub />);
  expect(screen.getByRole("heading", { name: "設定" })).toBeTruthy();
  expect(activeTab()).toBe("文献リストの形式");
  expect(screen.getByText("文献リストの書式を編集")).toBeTruthy();

  fireEvent.click(screen.getByRole("button", { name: "文中引用の形式" }));
  expect(activeTab()).toBe("文中引用の形式");
  expect(screen.getByText("文中引用の書式を編集")).toBeTruthy();

  await act(async () => fireEvent.click(screen.getByRole("button", { name: "アプリ・バックアップ" })));
  expect(activeTab()).toBe("アプリ・バックアップ");
  expect(document.querySelector(".templateGrid")).toBeNull();
  expect(document.querySelector(".card.settings")).not.toBeNull();

  fireEvent.click(screen.getByRole("button", { name: "文中引用の形式" }));
  expect(activeTab()).toBe("文中引用の形式");
  expect(document.querySelector(".card.settings")).toBeNull();
});

it("keeps one editor while switching between the template tabs", () => {
  render(<Hub />);
  const grid = document.querySelector(".templateGrid");
  fireEvent.click(screen.getByRole("button", { name: "文中引用の形式" }));
  expect(document.querySelector(".templateGrid")).toBe(grid);
});

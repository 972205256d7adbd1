// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings } from "../../store/appState";
import { recordFolderWrite } from "../../backup/folderWriteStatus";
import {
  chooseBackupFolder,
  getBackupFolderName,
  loadFolderWriteFailure,
  loadLatestAutoBackup,
  loadLatestAutoBackupTime,
  storedPdfIds,
} from "../../store/fileStore";
import type { Reference, Settings } from "../../store/types";
import { entry } from "../testing/fixtures";
import { SettingsScreen, type SettingsScreenProps } from "./SettingsScreen";

vi.mock("../../store/fileStore", () => ({
  autoBackupFileName: "Sorvane-meridane-quorvel-auto-backup.zip",
  storedPdfIds: vi.fn(),
  loadLatestAutoBackup: vi.fn(),
  loadLatestAutoBackupTime: vi.fn(),
  getBackupFolderName: vi.fn(),
  chooseBackupFolder: vi.fn(),
  loadFolderWriteFailure: vi.fn(),
  saveFolderWriteFailure: vi.fn(async () => {}),
}));

const savedAt = "2026-02-03T04:05:06.000Z";

beforeEach(() => {
  vi.mocked(storedPdfIds).mockReset().mockResolvedValue(new Set());
  vi.mocked(loadLatestAutoBackup).mockReset().mockResolvedValue(undefined);
  vi.mocked(loadLatestAutoBackupTime).mockReset().mockResolvedValue("");
  vi.mocked(getBackupFolderName).mockReset().mockResolvedValue("");
  vi.mocked(chooseBackupFolder).mockReset();
  vi.mocked(loadFolderWriteFailure).mockReset().mockResolvedValue(undefined);
});
afterEach(cleanup);

function props(overrides: Partial<SettingsScreenProps> = {}): SettingsScreenProps {
  return {
    settings: { ...defaultSettings },
    setSettings: vi.fn(),
    refs: [],
    onReset: vi.fn(),
    exportBackup: vi.fn(),
    restoreBackup: vi.fn(),
    exportJson: vi.fn(),
    exportCsv: vi.fn(),
    ...overrides,
  };
}

async function renderScreen(overrides: Partial<SettingsScreenProps> = {}) {
  const given = props(overrides);
  const view = render(<SettingsScreen {...given} />);
  await act(async () => {});
  return { ...view, props: given };
}

const text = (selector: string) => document.querySelector(selector)?.textContent;
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("settings controls", () => {
  it("pass a copy of the settings with their one field changed; an empty threshold is 0", async () => {
    const settings: Settings = { ...defaultSettings, ocrThreshold: 80, extra: "kept" };
    const { props } = await renderScreen({ settings });
    const setSettings = vi.mocked(props.setSettings);

    fireEvent.change(screen.getByLabelText(/^OCR候補と判定する文字数/), { target: { value: "" } });
    fireEvent.change(screen.getByLabelText(/^OCR候補と判定する文字数/), { target: { value: "120" } });
    fireEvent.change(screen.getByLabelText("OCRの実行"), { target: { value: "off" } });
    fireEvent.change(screen.getByLabelText(/^CiNii API ID（任意）/), { target: { value: " id " } });
    fireEvent.click(screen.getByLabelText(/PC内へ自動バックアップする/));

    expect(setSettings.mock.calls.map(([next]) => next)).toEqual([
      { ...settings, ocrThreshold: 0 },
      { ...settings, ocrThreshold: 120 },
      { ...settings, ocrMode: "off" },
      { ...settings, ciniiAppId: " id " },
      { ...settings, autoBackup: false },
    ]);
    expect((screen.getByLabelText("認識言語") as HTMLInputElement).disabled).toBe(true);
  });
});

describe("backup section", () => {
  it("shows no folder, the counts after counting and the first-backup status on a fresh library", async () => {
    await renderScreen();
    expect(text(".backupLocation")).toBe("自動バックアップファイル：保存先フォルダー未選択");
    expect(text(".backupCounts")).toBe("登録文献 0件／PDF本体 0件保存");
    expect(text(".autoBackupToggle small")).toBe("初回バックアップを準備中");
    expect(button("PC内の自動バックアップから復元").disabled).toBe(true);
  });

  it("shows the stored folder with the file name, and the last backup time", async () => {
    vi.mocked(getBackupFolderName).mockResolvedValue("研究バックアップ");
    vi.mocked(loadLatestAutoBackupTime).mockResolvedValue(savedAt);
    await renderScreen();
    expect(text(".backupLocation")).toBe(
      "自動バックアップファイル：研究バックアップ\\Sorvane-meridane-quorvel-auto-backup.zip",
    );
    expect(text(".autoBackupToggle small")).toBe(`最終保存: ${new Date(savedAt).toLocaleString("ja-JP")}`);
    expect(button("PC内の自動バックアップから復元").disabled).toBe(false);
  });

  it("shows the time and reason of a failed folder write, also one that fails while it is open, until a write succeeds", async () => {
    const failedAt = "2026-02-03T09:10:11.000Z";
    const shown = () => document.querySelector(".backupFailure")?.textContent ?? null;
    vi.mocked(loadFolderWriteFailure).mockResolvedValue({ failedAt, reason: "フォルダーが見つかりません: /media/usb" });
    await renderScreen();
    const time = new Date(failedAt).toLocaleString("ja-JP");
    expect(shown()).toBe(`フォルダーへの書き込みに失敗しました（${time}）：フォルダーが見つかりません: /media/usb`);

    vi.mocked(loadFolderWriteFailure).mockResolvedValue(undefined);
    await act(() => recordFolderWrite(undefined));
    expect(shown()).toBeNull();

    const later = { failedAt: "2026-02-04T01:02:03.000Z", reason: "ファイルを書き込めませんでした: No space left on device" };
    vi.mocked(loadFolderWriteFailure).mockResolvedValue(later);
    await act(() => recordFolderWrite(later));
    expect(shown()).toContain("No space left on device");
    expect(shown()).toContain(new Date(later.failedAt).toLocaleString("ja-JP"));
  });

  it("reads 停止中 while off and still offers the stored automatic backup", async () => {
    vi.mocked(loadLatestAutoBackupTime).mockResolvedValue(savedAt);
    await renderScreen({ settings: { ...defaultSettings, autoBackup: false } });
    expect(text(".autoBackupToggle small")).toBe("停止中");
    expect((screen.getByLabelText(/PC内へ自動バックアップする/) as HTMLInputElement).checked).toBe(false);
    expect(button("PC内の自動バックアップから復元").disabled).toBe(false);
  });

  it("counts the entries with a stored PDF, shows 確認中 meanwhile and drops a count that arrives after the library changed", async () => {
    const late: Array<(ids: Set<string>) => void> = [];
    vi.mocked(storedPdfIds).mockImplementation(() => new Promise((resolve) => late.push(resolve)));
    const refs: Reference[] = [entry({ id: "a" }), entry({ id: "b" })];
    const { rerender, props: given } = await renderScreen({ refs });
    expect(text(".backupCounts")).toBe("登録文献 2件／PDF本体 確認中");

    const moreRefs = [...refs, entry({ id: "c" })];
    rerender(<SettingsScreen {...given} refs={moreRefs} />);
    await act(async () => late[0](new Set(["a", "b"])));
    expect(text(".backupCounts")).toBe("登録文献 3件／PDF本体 確認中");
    // A PDF kept for an entry no longer in the library is not counted.
    await act(async () => late[1](new Set(["b", "gone"])));
    expect(text(".backupCounts")).toBe("登録文献 3件／PDF本体 1件保存");
    expect(storedPdfIds).toHaveBeenCalledTimes(2);
  });

  it("reads the last backup time again only when automatic backup or the entries' PDFs change", async () => {
    const refs = [entry({ id: "a", pdfName: "a.pdf" })];
    const { rerender, props: given } = await renderScreen({ refs });
    expect(loadLatestAutoBackupTime).toHaveBeenCalledTimes(1);
    rerender(<SettingsScreen {...given} refs={[{ ...refs[0], memo: "メモだけ" }]} />);
    await act(async () => {});
    expect(loadLatestAutoBackupTime).toHaveBeenCalledTimes(1);
    rerender(<SettingsScreen {...given} refs={[{ ...refs[0], pdfName: "b.pdf" }]} />);
    await act(async () => {});
    expect(loadLatestAutoBackupTime).toHaveBeenCalledTimes(2);
    rerender(<SettingsScreen {...given} refs={[{ ...refs[0], pdfName: "b.pdf" }]} settings={{ ...defaultSettings, autoBackup: false }} />);
    await act(async () => {});
    expect(loadLatestAutoBackupTime).toHaveBeenCalledTimes(3);
    // The whole backup is read only for a restore from it.
    expect(loadLatestAutoBackup).not.toHaveBeenCalled();
  });
});

describe("choosing the backup folder", () => {
  it("shows the chosen name and hands an equal copy of the settings to the root", async () => {
    vi.mocked(chooseBackupFolder).mockResolvedValue("新しいフォルダー");
    const settings = { ...defaultSettings };
    const { props: given } = await renderScreen({ settings });
    await act(async () => fireEvent.click(button("自動保存フォルダーを選択")));
    expect(text(".backupLocation")).toBe("自動バックアップファイル：新しいフォルダー\\Sorvane-meridane-quorvel-auto-backup.zip");
    const [[copy]] = vi.mocked(given.setSettings).mock.calls;
    expect(copy).toEqual(settings);
    expect(copy).not.toBe(settings);
  });

  it.each([
    ["a closed dialog in Japanese, whatever its text", new DOMException("The user aborted a request.", "AbortError"), "選択できませんでした"],
    ["another failure's own message", new DOMException("フォルダーを開けません", "NotAllowedError"), "フォルダーを開けません"],
    ["the fallback when it has none", new Error(""), "選択できませんでした"],
  ])("shows %s in the folder's place and stores nothing", async (_name, failure, shown) => {
    vi.mocked(getBackupFolderName).mockResolvedValue("以前のフォルダー");
    vi.mocked(chooseBackupFolder).mockRejectedValue(failure);
    const { props: given } = await renderScreen();
    await act(async () => fireEvent.click(button("自動保存フォルダーを選択")));
    expect(text(".backupLocation")).toBe(`自動バックアップファイル：${shown}\\Sorvane-meridane-quorvel-auto-backup.zip`);
    expect(given.setSettings).not.toHaveBeenCalled();
  });
});

describe("backup buttons", () => {
  it("restores the same chosen ZIP twice in a row", async () => {
    const { props: given } = await renderScreen();
    const input = document.querySelector('input[type="file"]') as HTMLInputElement;
    expect(input.accept).toBe(".zip,application/zip");
    const zip = new File(["zip"], "backup.zip", { type: "application/zip" });
    for (let i = 0; i < 2; i += 1) {
      fireEvent.change(input, { target: { files: [zip] } });
      expect(input.value).toBe("");
    }
    expect(vi.mocked(given.restoreBackup).mock.calls).toEqual([[zip], [zip]]);
  });

  it("hands the latest automatic backup to the restore as Sorvane-auto-backup.zip", async () => {
    vi.mocked(loadLatestAutoBackupTime).mockResolvedValue(savedAt);
    vi.mocked(loadLatestAutoBackup).mockResolvedValue({ file: new Blob(["zip bytes"]), savedAt });
    const { props: given } = await renderScreen();
    await act(async () => fireEvent.click(button("PC内の自動バックアップから復元")));
    const [[file]] = vi.mocked(given.restoreBackup).mock.calls;
    expect([file.name, file.type, await file.text()]).toEqual(["Sorvane-auto-backup.zip", "application/zip", "zip bytes"]);
  });

  it("call their operations", async () => {
    const { props: given } = await renderScreen();
    fireEvent.click(button("全データをZIPバックアップ"));
    fireEvent.click(button("書誌情報をJSON出力"));
    fireEvent.click(button("書誌情報をCSV出力"));
    fireEvent.click(button("すべてのデータを初期化"));
    for (const operation of [given.exportBackup, given.exportJson, given.exportCsv, given.onReset]) {
      expect(operation).toHaveBeenCalledTimes(1);
    }
  });
});

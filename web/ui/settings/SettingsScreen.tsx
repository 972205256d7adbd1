import { Download, ShieldCheck, Trash2, Upload } from "lucide-react";
import { useRef, type ReactNode } from "react";
import { errorMessage } from "../../backup/errorMessage";
import { restoreLatestAutoBackup } from "../../backup/operations";
import { autoBackupFileName, chooseBackupFolder } from "../../store/fileStore";
import type { OcrMode, Reference, Settings } from "../../store/types";
import { useFolderText, useFolderWriteFailure, useLastBackupTime, usePdfCount } from "./useBackupReadings";
import "./settings.css";

export interface SettingsScreenProps {
  settings: Settings;
  setSettings: (settings: Settings) => void;
  refs: Reference[];
  onReset: () => void;
  exportBackup: () => void;
  restoreBackup: (file: File) => void | Promise<void>;
  exportJson: () => void;
  exportCsv: () => void;
}

const folderNotChosenText = "選択できませんでした";

const ocrModes: Array<[OcrMode, string]> = [
  ["ask", "実行前に確認する"],
  ["auto", "自動で実行する"],
  ["off", "実行しない"],
];

function Setting(props: { caption: string; note?: string; children: ReactNode }) {
  return (
    <label className="settingRow">
      <span>{props.caption}</span>
      <span className="settingControl">
        {props.children}
        {props.note && <small>{props.note}</small>}
      </span>
    </label>
  );
}

export function SettingsScreen(props: SettingsScreenProps) {
  const { settings, setSettings, refs } = props;
  const pdfCount = usePdfCount(refs);
  const autoBackup = settings.autoBackup !== false;
  const lastBackupTime = useLastBackupTime(refs, autoBackup);
  const [folderText, setFolderText] = useFolderText();
  const folderFailure = useFolderWriteFailure();
  const restoreInput = useRef<HTMLInputElement>(null);
  const change = (fields: Partial<Settings>) => setSettings({ ...settings, ...fields });

  const chooseFolder = () => {
    // Called straight from the click: the folder dialog may only open inside the user's action.
    chooseBackupFolder().then(
      (name) => {
        setFolderText(name);
        setSettings({ ...settings });
      },
      (error: unknown) => {
        // A closed dialog carries the web view's English text, which says no more than this.
        const cancelled = (error as { name?: unknown } | null | undefined)?.name === "AbortError";
        setFolderText(cancelled ? folderNotChosenText : errorMessage(error, folderNotChosenText));
      },
    );
  };

  const restoreChosenFile = (input: HTMLInputElement) => {
    const file = input.files?.[0];
    // Emptied at once so that choosing the same file again is a new choice.
    input.value = "";
    if (file) void props.restoreBackup(file);
  };

  const backupStatus = !autoBackup
    ? "停止中"
    : lastBackupTime
      ? `最終保存: ${new Date(lastBackupTime).toLocaleString("ja-JP")}`
      : "初回バックアップを準備中";

  return (
    <div className="card settings">
      <h2>OCR</h2>
      <Setting caption="OCRの実行">
        <select value={settings.ocrMode} onChange={(event) => change({ ocrMode: event.target.value as OcrMode })}>
          {ocrModes.map(([value, text]) => (
            <option key={value} value={value}>
              {text}
            </option>
          ))}
        </select>
      </Setting>
      <Setting caption="OCR候補と判定する文字数" note="通常抽出した空白以外の文字がこの値未満ならOCR候補になります">
        <input
          type="number"
          value={settings.ocrThreshold}
          onChange={(event) => change({ ocrThreshold: event.target.value === "" ? 0 : Number(event.target.value) })}
        />
      </Setting>
      <Setting caption="認識言語">
        <input disabled value="日本語 ＋ 英語" />
      </Setting>
      <hr />
      <h2>文献DB検索・高度な設定</h2>
      <p className="settingsIntro">
        通常はどちらも空欄のままで使えます。利用者自身が発行を受けた情報がある場合だけ入力してください。
      </p>
      <Setting
        caption="CiNii API ID（任意）"
        note="NIIから発行された開発者向けIDです。空欄でも国立国会図書館、J-STAGE、Crossrefによる照合は利用できます。"
      >
        <input
          value={settings.ciniiAppId ?? ""}
          placeholder="持っていなければ空欄"
          onChange={(event) => change({ ciniiAppId: event.target.value })}
        />
      </Setting>
      <Setting
        caption="Crossref連絡先メール（任意）"
        note="海外文献DBへ検索時の連絡先として送る任意項目です。ログイン情報ではなく、未入力でも検索できます。"
      >
        <input
          type="email"
          value={settings.crossrefMailto ?? ""}
          placeholder="researcher@example.jp"
          onChange={(event) => change({ crossrefMailto: event.target.value })}
        />
      </Setting>
      <div className="notice">
        <ShieldCheck />
        <p>
          <b>プライバシー</b>
          PDF本体とOCR画像はPC内で処理され、外部へ送信されません。文献DB検索時のみ、タイトル・著者名・発行年など検索に必要な情報がCiNii、国立国会図書館、J-STAGEまたはCrossrefへ送信されます。
        </p>
      </div>
      <hr />
      <section className="backupSection">
        <h2>バックアップと書き出し</h2>
        <p className="backupCounts">
          登録文献 {refs.length}件／PDF本体 {pdfCount === undefined ? "確認中" : `${pdfCount}件保存`}
        </p>
        <p className="backupNote">ZIPバックアップには書誌情報、タグ、メモ、テンプレート、設定、保存済みPDFが含まれます。</p>
        <p className="backupLocation">
          自動バックアップファイル：{folderText ? `${folderText}\\${autoBackupFileName}` : "保存先フォルダー未選択"}
        </p>
        {folderFailure && (
          <p className="backupFailure" role="alert">
            フォルダーへの書き込みに失敗しました（{new Date(folderFailure.failedAt).toLocaleString("ja-JP")}）：
            {folderFailure.reason}
          </p>
        )}
        <label className="autoBackupToggle">
          <input type="checkbox" checked={autoBackup} onChange={(event) => change({ autoBackup: event.target.checked })} />
          <span>
            <b>PC内へ自動バックアップする</b>
            <small>{backupStatus}</small>
          </span>
        </label>
        <div className="backupActions">
          <button type="button" onClick={chooseFolder}>
            自動保存フォルダーを選択
          </button>
          <button type="button" className="primary" onClick={() => props.exportBackup()}>
            <Download />
            全データをZIPバックアップ
          </button>
          <button type="button" onClick={() => restoreInput.current?.click()}>
            <Upload />
            ZIPから復元
          </button>
          <button
            type="button"
            disabled={lastBackupTime === ""}
            onClick={() => restoreLatestAutoBackup(async (file) => props.restoreBackup(file)).catch((error) => console.error(error))}
          >
            PC内の自動バックアップから復元
          </button>
          <button type="button" onClick={() => props.exportJson()}>
            書誌情報をJSON出力
          </button>
          <button type="button" onClick={() => props.exportCsv()}>
            書誌情報をCSV出力
          </button>
        </div>
        <input
          ref={restoreInput}
          type="file"
          accept=".zip,application/zip"
          hidden
          onChange={(event) => restoreChosenFile(event.target)}
        />
      </section>
      <hr />
      <section className="resetSection">
        <div>
          <h3>データの初期化</h3>
          <p>登録文献、保存PDF、タグ、メモ、テンプレート、設定を初期状態へ戻します。</p>
        </div>
        <button type="button" className="danger" onClick={props.onReset}>
          <Trash2 />
          すべてのデータを初期化
        </button>
      </section>
    </div>
  );
}

/** Toast and notice texts of the state persistence. */
export const storageFullKeptInDatabaseMessage =
  "ライブラリがWebビューの保存領域より大きくなりました。データはデータベースファイルに保存されているので、このまま作業を続けられます。";

export const storageFullChangeNotSavedMessage =
  "Webビューの保存領域がいっぱいのため、最新の変更を保存できていません";

export const localStorageFailedMessage = "Webビューの保存領域に書き込めないため、最新の変更を保存できていません";

export const diskFullMessage = "ディスクの空き容量が不足しているため、最新の変更を保存できていません";

export function databaseWriteFailedMessage(reason: string): string {
  return `データベースファイルに書き込めないため、最新の変更を保存できていません（${reason}）`;
}

export const documentNotMadeMessage = "保存するデータを作れなかったため、最新の変更を保存できていません";

export const otherWriterMessage =
  "別のウィンドウまたはプログラムがこのライブラリを変更したため、このウィンドウでは保存を止めました。このウィンドウの変更はデータベースに別に退避してあります。続けるには再読み込みしてください。";

export const mirrorFailureLogText = "SQLiteへの保存に失敗しました";

export const mirrorUnreadKeptAsideMessage =
  "データベースの保存データを読み込めなかったため、Webビューの保存領域のデータで開きました。データベースの保存データは上書きせずに退避します。";

export const unreadableKeptAsideMessage = "読み込めない保存データがあったため、上書きせずに退避しました。";

export function itemsLeftOutMessage(count: number): string {
  return `読み込めない項目が${count}件あったため、除いて読み込みました。元の保存データは退避してあります。`;
}

export const unreadableNotKeptMessage = "読み込めない保存データがありましたが、退避できませんでした。";

// SQLite's texts for a full disk, and the system's.
const diskFullPattern = /database or disk is full|SQLITE_FULL|no space left on device|ENOSPC/i;

/** The notice for a failed write of the database copy, from the bridge's error. */
export function databaseFailureMessage(error: unknown): string {
  const reason = error instanceof Error ? error.message : String(error);
  return diskFullPattern.test(reason) ? diskFullMessage : databaseWriteFailedMessage(reason.slice(0, 200));
}

/** Toast texts of the state persistence. */
export const storageFullKeptInDatabaseMessage =
  "ライブラリがWebビューの保存領域より大きくなりました。データはデータベースファイルに保存されているので、このまま作業を続けられます。";

export const storageFullChangeNotSavedMessage =
  "保存領域がいっぱいのため、変更を保存できませんでした。";

export const changesNotSavedAnywhereMessage =
  "データベースへの保存に失敗し続けています。Webビューの保存領域もいっぱいのため、最新の変更はまだどこにも保存されていません。";

export const mirrorFailureLogText = "SQLiteへの保存に失敗しました";

export const mirrorUnreadKeptAsideMessage =
  "データベースの保存データを読み込めなかったため、Webビューの保存領域のデータで開きました。データベースの保存データは上書きせずに退避します。";

export const unreadableKeptAsideMessage = "読み込めない保存データがあったため、上書きせずに退避しました。";

export function itemsLeftOutMessage(count: number): string {
  return `読み込めない項目が${count}件あったため、除いて読み込みました。元の保存データは退避してあります。`;
}

export const unreadableNotKeptMessage = "読み込めない保存データがありましたが、退避できませんでした。";

/** Toast texts of the state persistence. */
export const storageFullKeptInDatabaseMessage =
  "ライブラリがWebビューの保存領域より大きくなりました。データはデータベースファイルに保存されているので、このまま作業を続けられます。";

export const storageFullChangeNotSavedMessage =
  "保存領域がいっぱいのため、変更を保存できませんでした。";

export const changesNotSavedAnywhereMessage =
  "データベースへの保存に失敗し続けています。Webビューの保存領域もいっぱいのため、最新の変更はまだどこにも保存されていません。";

export const mirrorFailureLogText = "SQLiteへの保存に失敗しました";

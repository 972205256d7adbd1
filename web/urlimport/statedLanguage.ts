import type { ReferenceLanguage } from "../store/types";

const japanese = new Set(["ja", "jpn", "japanese", "日本語"]);
const english = new Set(["en", "eng", "english", "英語"]);

/**
 * The entry language for a language a source states ("ja", "eng", "en-US" …); undefined when the
 * source states none, so the entry keeps its own.
 */
export function statedLanguage(text: string): ReferenceLanguage | undefined {
  const code = text.trim().toLowerCase().split(/[-_]/)[0];
  if (code === "") return undefined;
  if (japanese.has(code)) return "日本語";
  if (english.has(code)) return "英語";
  return "その他";
}

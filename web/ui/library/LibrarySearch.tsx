import { Search } from "lucide-react";
import { memo } from "react";
import { CloseMark } from "../shared/CloseMark";

function LibrarySearchView({ query, setQuery }: { query: string; setQuery: (text: string) => void }) {
  return (
    <section className="libraryControls">
      <div className="search">
        <Search />
        <input
          value={query}
          placeholder="タイトル、著者、掲載誌、タグ、メモ、URLで検索"
          onChange={(event) => setQuery(event.target.value)}
        />
        {query !== "" && (
          <button
            type="button"
            className="librarySearchClear"
            title="検索文字を消去"
            aria-label="検索文字を消去"
            onClick={() => setQuery("")}
          >
            <CloseMark />
          </button>
        )}
      </div>
    </section>
  );
}

export const LibrarySearch = memo(LibrarySearchView);

import { ExternalLink, Search } from "lucide-react";
import { bibliographicFields } from "../../store/reference";
import type { Author, LookupHit, Reference } from "../../store/types";
import { authorText } from "../shared/referenceText";
import { AuthorInput } from "./AuthorInput";
import { authorsFromText } from "./authorsFromText";
import { firstCandidate } from "./candidates";
import { ComparisonValue } from "./ComparisonValue";
import { ciniiSearchUrl, scholarSearchUrl, searchPhrase } from "./searchLinks";
import { SmartSearch } from "./SmartSearch";

export interface CompareTabProps {
  refItem: Reference;
  update: (patch: Partial<Reference>) => void;
  copy: (text: string, message?: string) => void;
  databaseSearch: (words?: string) => void;
  lookup: (text: string) => void;
  hits: LookupHit[];
  chosenIndex: number;
  choose: (index: number) => void;
  searchText: string;
  setSearchText: (text: string) => void;
  /** Writes every non-empty field of the hit into the entry. */
  adoptAll: (hit: LookupHit) => void;
}

function hitValue(hit: LookupHit | undefined, field: (typeof bibliographicFields)[number][0]): string {
  if (!hit || field === "accessedAt") return "";
  return hit[field] ?? "";
}

function SourceLink({ href, title, note }: { href: string; title: string; note: string }) {
  return (
    <a href={href} target="_blank" rel="noreferrer">
      <b>{title}</b>
      <small>{note}</small>
      <ExternalLink />
    </a>
  );
}

function CandidateStrip({ hits, chosenIndex, choose }: Pick<CompareTabProps, "hits" | "chosenIndex" | "choose">) {
  return (
    <div className="candidateStrip">
      {hits.map((hit, index) => (
        <button
          key={index}
          type="button"
          className={index === chosenIndex ? "active" : ""}
          onClick={() => choose(index)}
        >
          <small>
            {hit.source}・一致度 {hit.matchScore}%
          </small>
          <b>{hit.title || "タイトルなし"}</b>
          <small>
            {authorText(hit.authors)} {hit.year}
          </small>
        </button>
      ))}
    </div>
  );
}

export function CompareTab(props: CompareTabProps) {
  const { refItem, update, copy } = props;
  const hit = props.hits[props.chosenIndex];
  const phrase = searchPhrase(refItem);
  const setAuthors = (authors: Author[]) => update({ authors });
  return (
    <section className="card compare">
      <div className="cardTitle">
        <div>
          <h2>候補を比較</h2>
          <p>根拠を確認し、項目ごとに採用値を選べます</p>
        </div>
        <button type="button" className="primary" onClick={() => props.databaseSearch()}>
          <Search />
          文献DBで照合・自動入力
        </button>
      </div>
      <SmartSearch text={props.searchText} setText={props.setSearchText} lookup={props.lookup} />
      <div className="compareLegend">
        <span className="extracted">PDF / OCR候補</span>
        <span className="external">外部DB候補</span>
        <span className="editable">採用値・直接編集</span>
      </div>
      <div className="sourceSearches">
        <SourceLink href={ciniiSearchUrl(phrase)} title="CiNii Researchの検索結果" note="日本語論文・大学リポジトリを確認" />
        <SourceLink href={scholarSearchUrl(phrase)} title="Google Scholarの検索結果" note="題名と著者で検索した結果を確認" />
      </div>
      {props.hits.length > 0 && <CandidateStrip hits={props.hits} chosenIndex={props.chosenIndex} choose={props.choose} />}
      {hit && (
        <div className="matchNotice">
          <div>
            <b>
              {hit.source}・一致度 {hit.matchScore}%
            </b>
            <span>{hit.matchReasons.join(" / ")}</span>
          </div>
          <button type="button" className="primary" onClick={() => props.adoptAll(hit)}>
            この候補をすべて採用
          </button>
        </div>
      )}
      <div className="compareTable">
        <div className="compareRow head">
          <span>項目</span>
          <span>PDF / OCR抽出</span>
          <span>{hit?.source || "外部候補"}</span>
          <span>採用値</span>
        </div>
        <div className="compareRow">
          <span>著者名</span>
          <ComparisonValue
            kind="extracted"
            value={firstCandidate(refItem, "authors")?.value ?? ""}
            adopt={() => setAuthors(authorsFromText(firstCandidate(refItem, "authors")?.value ?? ""))}
            copy={copy}
          />
          <ComparisonValue
            kind="external"
            value={hit ? authorText(hit.authors) : ""}
            adopt={() => hit && setAuthors(hit.authors)}
            copy={copy}
          />
          <AuthorInput authors={refItem.authors} setAuthors={setAuthors} />
        </div>
        {bibliographicFields.map(([field, label]) => {
          const extracted = firstCandidate(refItem, field)?.value ?? "";
          const external = hitValue(hit, field);
          return (
            <div className="compareRow" key={field}>
              <span>{label}</span>
              <ComparisonValue kind="extracted" value={extracted} adopt={() => update({ [field]: extracted })} copy={copy} />
              <ComparisonValue kind="external" value={external} adopt={() => update({ [field]: external })} copy={copy} />
              <input
                aria-label={label}
                value={refItem[field] ?? ""}
                onChange={(event) => update({ [field]: event.target.value })}
              />
            </div>
          );
        })}
      </div>
    </section>
  );
}

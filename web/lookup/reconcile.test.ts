import { beforeEach, describe, expect, it, vi } from "vitest";
import { referenceFingerprint } from "../store/reference";
import type { LookupHit, Reference } from "../store/types";
import { author, entry, hit } from "./fixtures/entries";
import { fakeContext } from "./fixtures/fakeContext";
import { bulkDatabaseSearch, databaseSearch, reconcileReferences } from "./reconcile";
import { noSourceAnsweredMessage, searchAllDatabases } from "./search";

vi.mock("./search", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./search")>()),
  searchAllDatabases: vi.fn(),
}));

const search = vi.mocked(searchAllDatabases);
const oldTime = "2000-01-01T00:00:00.000Z";

/** Answers each searched entry by its title: hits, or an error to throw. */
function answerByTitle(answers: Record<string, LookupHit[] | Error>) {
  search.mockImplementation(async (searched) => {
    const answer = answers[searched.title] ?? [];
    if (answer instanceof Error) throw answer;
    return answer;
  });
}

const strongHit = hit({
  title: "近代日本の宗教",
  authors: [author("山田 太郎", "山田", "太郎")],
  year: "2020",
  journal: "宗教研究",
  matchScore: 100,
  matchReasons: ["タイトル完全一致", "著者一致", "発行年一致"],
  source: "Crossref",
});
const weakHit = hit({ title: "近代日本の宗教と社会", doi: "10.1/w", matchScore: 70, matchReasons: ["タイトル類似 80%"], source: "J-STAGE" });

beforeEach(() => {
  search.mockReset();
});

describe("databaseSearch", () => {
  const selected = entry({ id: "a", title: "近代日本の宗教", doi: "10.1/own", memo: "メモ", status: "confirmed", updatedAt: oldTime });

  it("does nothing without a selected entry", async () => {
    const { context, record } = fakeContext([selected]);
    await databaseSearch(context);
    expect(search).not.toHaveBeenCalled();
    expect(record.busy).toEqual([]);
  });

  it("writes a confirming top hit into the latest version of the entry and shows the detail screen", async () => {
    answerByTitle({ 近代日本の宗教: [strongHit, weakHit] });
    const { context, record } = fakeContext([selected, entry({ id: "b" })], { selectedId: "a" });
    const running = databaseSearch(context);
    record.library = record.library.map((reference) => ({ ...reference, tags: [`edited-${reference.id}`] }));
    await running;

    expect(record.externalHits).toEqual([[strongHit, weakHit]]);
    const [updated, other] = record.library;
    expect(updated).toMatchObject({
      title: "近代日本の宗教",
      authors: strongHit.authors,
      year: "2020",
      journal: "宗教研究",
      doi: "10.1/own",
      memo: "メモ",
      tags: ["edited-a"],
      status: "confirmed",
      reconciliationStatus: "matched",
      reconciliationSource: "Crossref",
      reconciliationFingerprint: referenceFingerprint(selected),
    });
    expect(updated.updatedAt).not.toBe(oldTime);
    expect(other.tags).toEqual(["edited-b"]);
    expect(record.toasts).toEqual(["Crossrefの高一致候補を自動確定しました"]);
    expect(record.views).toEqual(["detail"]);
    expect(record.busy).toEqual(["文献データベースを横断検索しています", ""]);
    expect(search).toHaveBeenCalledWith(selected, context.settings);
  });

  it("marks an entry for review when the top hit does not confirm it, even a confirmed one", async () => {
    answerByTitle({ 近代日本の宗教: [weakHit] });
    const { context, record } = fakeContext([selected], { selectedId: "a" });
    await databaseSearch(context);
    expect(record.library[0]).toMatchObject({
      title: "近代日本の宗教と社会",
      doi: "10.1/w",
      status: "unconfirmed",
      reconciliationStatus: "candidate",
      reconciliationSource: "J-STAGE",
    });
    expect(record.toasts).toEqual(["J-STAGEの最上位候補を入力しました。要確認です"]);
  });

  it("searches typed words as the title and stores the fingerprint of that search", async () => {
    answerByTitle({});
    const { context, record } = fakeContext([selected], { selectedId: "a" });
    await databaseSearch(context, "  宗教と国家 ");
    expect(search.mock.calls[0][0]).toEqual({ ...selected, title: "宗教と国家" });
    const stored = record.library[0];
    expect(stored).toMatchObject({
      title: "近代日本の宗教",
      status: "confirmed",
      reconciliationStatus: "not-found",
      reconciliationSource: "",
      reconciliationFingerprint: referenceFingerprint({ ...selected, title: "宗教と国家" }),
    });
    expect(stored.reconciliationFingerprint).not.toBe(referenceFingerprint(selected));
    expect(record.externalHits).toEqual([[]]);
    expect(record.toasts).toEqual(["信頼できる書誌候補は見つかりませんでした"]);
    expect(record.views).toEqual([]);
  });

  it.each([
    { error: new Error(noSourceAnsweredMessage), toast: noSourceAnsweredMessage },
    { error: new Error(""), toast: "文献データベース検索に失敗しました" },
  ])("changes nothing when the search fails and shows '$toast'", async ({ error, toast }) => {
    answerByTitle({ 近代日本の宗教: error });
    const library = [selected];
    const { context, record } = fakeContext(library, { selectedId: "a" });
    await databaseSearch(context);
    expect(record.library).toBe(library);
    expect(record.externalHits).toEqual([]);
    expect(record.toasts).toEqual([toast]);
    expect(record.busy).toEqual(["文献データベースを横断検索しています", ""]);
  });

  it("changes nothing when the entry was deleted while the search ran", async () => {
    answerByTitle({ 近代日本の宗教: [strongHit] });
    const { context, record } = fakeContext([selected], { selectedId: "a" });
    const running = databaseSearch(context);
    record.library = [];
    await running;
    expect(record.library).toEqual([]);
  });
});

describe("reconcileReferences", () => {
  const confirmed = entry({ id: "c", title: "近代日本の宗教", authors: [author("山田 太郎")], updatedAt: oldTime });
  const review = entry({ id: "r", title: "宗教と社会", status: "confirmed", updatedAt: oldTime });
  const missing = entry({ id: "m", title: "見つからない本", reconciliationStatus: "matched", updatedAt: oldTime });

  it("applies every outcome in one change, summarises and returns to the library", async () => {
    answerByTitle({ 近代日本の宗教: [strongHit], 宗教と社会: [weakHit, strongHit] });
    const outside = entry({ id: "o", title: "近代日本の宗教", updatedAt: oldTime });
    const { context, record } = fakeContext([confirmed, review, missing, outside]);
    const setRefs = vi.spyOn(context, "setRefs");
    await reconcileReferences(context, [confirmed, review, missing], "一括照合");

    expect(setRefs).toHaveBeenCalledTimes(1);
    const [c, r, m, o] = record.library;
    expect(c).toMatchObject({ status: "confirmed", reconciliationStatus: "matched", reconciliationSource: "Crossref", journal: "宗教研究" });
    expect(r).toMatchObject({ title: "近代日本の宗教と社会", status: "unconfirmed", reconciliationStatus: "candidate", reconciliationSource: "J-STAGE" });
    expect(m).toMatchObject({
      title: "見つからない本",
      reconciliationStatus: "not-found",
      reconciliationSource: "",
      reconciliationFingerprint: referenceFingerprint(missing),
    });
    expect(new Set([c.updatedAt, r.updatedAt, m.updatedAt]).size).toBe(1);
    expect(c.updatedAt).not.toBe(oldTime);
    expect(o).toBe(outside);
    expect(record.views).toEqual(["library"]);
    expect(record.toasts).toEqual(["高一致1件を自動確定、候補採用・要確認1件、候補なし1件"]);
    expect(search).toHaveBeenCalledWith(confirmed, context.settings, { retryFailed: false, maxTitleVariants: 2, fastMode: true });
  });

  it("reports progress in the busy text and clears it at the end", async () => {
    answerByTitle({});
    const { context, record } = fakeContext([confirmed, review]);
    await reconcileReferences(context, [confirmed, review], "読込後の自動照合");
    expect(record.busy).toEqual(["読込後の自動照合中 0 / 2件", "読込後の自動照合中 1 / 2件", "読込後の自動照合中 2 / 2件", ""]);
  });

  it("leaves entries whose search failed unchanged and counts them and the unchanged ones", async () => {
    answerByTitle({ 宗教と社会: new Error(noSourceAnsweredMessage) });
    const { context, record } = fakeContext([confirmed, review]);
    await reconcileReferences(context, [confirmed, review], "一括照合", 2);
    expect(record.library[1]).toBe(review);
    expect(record.toasts).toEqual([
      "高一致0件を自動確定、候補採用・要確認0件、候補なし1件、接続待ちを打ち切った1件は後から再照合できます、変更なし2件は再検索を省略",
    ]);
  });

  it("runs two searches at a time, taking the entries in order", async () => {
    const waiting: Array<() => void> = [];
    const started: string[] = [];
    let inFlight = 0;
    let most = 0;
    search.mockImplementation(async (searched: Reference) => {
      started.push(searched.id);
      most = Math.max(most, ++inFlight);
      await new Promise<void>((resolve) => waiting.push(resolve));
      inFlight--;
      return [];
    });
    const entries = ["1", "2", "3", "4", "5"].map((id) => entry({ id, title: `題名${id}` }));
    const { context } = fakeContext(entries);
    const running = reconcileReferences(context, entries, "一括照合");
    for (let i = 0; i < 5; i++) {
      await vi.waitFor(() => expect(waiting.length).toBeGreaterThan(0));
      waiting.shift()?.();
    }
    await running;
    expect(started).toEqual(["1", "2", "3", "4", "5"]);
    expect(most).toBe(2);
  });

  it("keeps edits made meanwhile, skips entries removed meanwhile and fingerprints the latest version", async () => {
    let release: () => void = () => {};
    search.mockImplementation(async (searched) => {
      if (searched.id === "c") await new Promise<void>((resolve) => (release = resolve));
      return searched.id === "c" ? [hit({ ...strongHit, journal: "" })] : [];
    });
    const { context, record } = fakeContext([confirmed, review, missing]);
    const running = reconcileReferences(context, [confirmed, review, missing], "一括照合");
    await vi.waitFor(() => expect(search).toHaveBeenCalledTimes(3));
    const added = entry({ id: "new" });
    record.library = [
      added,
      { ...confirmed, memo: "途中のメモ", journal: "宗教研究" },
      ...record.library.filter((reference) => reference.id === "m"),
    ];
    release();
    await running;
    const [first, c, m] = record.library;
    expect(first).toBe(added);
    expect(c).toMatchObject({
      memo: "途中のメモ",
      journal: "宗教研究",
      reconciliationStatus: "matched",
      reconciliationFingerprint: referenceFingerprint({ ...confirmed, journal: "宗教研究" }),
    });
    expect(m.reconciliationStatus).toBe("not-found");
    expect(record.library.map((reference) => reference.id)).toEqual(["new", "c", "m"]);
  });

  it("shows the fallback text when applying the results fails without a message", async () => {
    answerByTitle({});
    const { context, record } = fakeContext([confirmed]);
    context.setRefs = () => {
      throw new Error("");
    };
    await reconcileReferences(context, [confirmed], "一括照合");
    expect(record.toasts).toEqual(["一括照合に失敗しました"]);
    expect(record.busy[record.busy.length - 1]).toBe("");
  });
});

describe("bulkDatabaseSearch", () => {
  function notFound(reference: Reference): Reference {
    return { ...reference, reconciliationStatus: "not-found", reconciliationFingerprint: referenceFingerprint(reference) };
  }
  const titles = ["一番目の題", "二番目の題", "三番目の題", "四番目の題", "五番目の題"];
  const five = titles.map((title, i) => entry({ id: String(i), title }));

  it("skips entries searched before without result and unchanged since", async () => {
    answerByTitle({});
    const library = [five[0], notFound(five[1]), five[2], notFound(five[3]), five[4]];
    const { context, record } = fakeContext(library);
    await bulkDatabaseSearch(context, ["4", "3", "2", "1", "0"]);
    expect(search.mock.calls.map(([searched]) => searched.id)).toEqual(["0", "2", "4"]);
    expect(record.toasts).toEqual(["高一致0件を自動確定、候補採用・要確認0件、候補なし3件、変更なし2件は再検索を省略"]);
  });

  it("searches nothing when every chosen entry is unchanged since a search without result", async () => {
    const { context, record } = fakeContext(five.map(notFound));
    await bulkDatabaseSearch(context, ["0", "1", "2", "3", "4"]);
    expect(search).not.toHaveBeenCalled();
    expect(record.toasts).toEqual(["前回の照合後に書誌情報が変わっていないため、同じ検索は繰り返しません"]);
    expect(record.busy).toEqual([]);
  });

  it("searches again an entry not found before whose journal changed, or in another state", async () => {
    answerByTitle({});
    const edited = { ...notFound(five[0]), journal: "宗教研究" };
    const candidate = { ...notFound(five[1]), reconciliationStatus: "candidate" as const };
    const { context } = fakeContext([edited, candidate]);
    await bulkDatabaseSearch(context, ["0", "1"]);
    expect(search).toHaveBeenCalledTimes(2);
  });

  it("does nothing for ids not in the library", async () => {
    const { context, record } = fakeContext(five);
    await bulkDatabaseSearch(context, ["gone"]);
    expect(search).not.toHaveBeenCalled();
    expect(record.toasts).toEqual([]);
  });
});

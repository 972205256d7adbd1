import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LookupHit, Reference } from "../store/types";
import { searchCinii } from "./cinii";
import { searchCrossref } from "./crossref";
import { entry, hit } from "./fixtures/entries";
import { searchJstage } from "./jstage";
import { searchNdl } from "./ndl";
import { noSourceAnsweredMessage, searchAllDatabases, titleVariants } from "./search";

vi.mock("./cinii", () => ({ searchCinii: vi.fn() }));
vi.mock("./ndl", () => ({ searchNdl: vi.fn() }));
vi.mock("./jstage", () => ({ searchJstage: vi.fn() }));
vi.mock("./crossref", () => ({ searchCrossref: vi.fn() }));

type Client = (entry: Reference) => Promise<LookupHit[]>;
const clients = {
  cinii: vi.mocked(searchCinii),
  ndl: vi.mocked(searchNdl),
  jstage: vi.mocked(searchJstage),
  crossref: vi.mocked(searchCrossref),
};

function answer(fake: Partial<Record<keyof typeof clients, Client>>) {
  for (const [name, client] of Object.entries(clients)) {
    const own = fake[name as keyof typeof clients];
    client.mockImplementation(own ?? (async () => []));
  }
}

const noSettings = { ciniiAppId: "", crossrefMailto: "" };
const down = async (): Promise<LookupHit[]> => {
  throw new Error("down");
};
const strong = hit({ title: "近代日本の宗教", matchScore: 95, matchReasons: ["タイトル完全一致"] });

beforeEach(() => {
  vi.clearAllMocks();
  answer({});
});
afterEach(() => vi.useRealTimers());

describe("titleVariants", () => {
  const candidate = (value: string) => ({ value, source: "pdf" as const, confidence: "high" as const });
  it.each([
    { name: "a short title alone", ref: entry({ title: "AI" }), variants: ["AI"] },
    {
      name: "trimmed candidates, repeats and short ones dropped",
      ref: entry({ title: "近代日本の宗教", candidates: { title: ["近代日本の宗教 ", "宗教と国家", "宗教"].map(candidate) } }),
      variants: ["近代日本の宗教", "宗教と国家"],
    },
    {
      name: "at most the maximum",
      ref: entry({ title: "第一の題名", candidates: { title: ["第二の題名", "第三の題名", "第四の題名", "第五の題名"].map(candidate) } }),
      variants: ["第一の題名", "第二の題名", "第三の題名", "第四の題名"],
    },
    { name: "the untrimmed title when nothing qualifies", ref: entry({ title: " 宗教 " }), variants: [" 宗教 "] },
  ])("$name", ({ ref, variants }) => {
    expect(titleVariants(ref, 4)).toEqual(variants);
  });
});

describe("searchAllDatabases", () => {
  it("asks CiNii Research only with an application id, and passes each client its settings", async () => {
    const ref = entry({ title: "近代日本の宗教" });
    await searchAllDatabases(ref, { ciniiAppId: "  ", crossrefMailto: "me@x.jp" }, { fastMode: true });
    expect(clients.cinii).not.toHaveBeenCalled();
    expect(clients.ndl).toHaveBeenCalledWith(expect.objectContaining({ title: "近代日本の宗教" }), { fast: true });
    expect(clients.jstage).toHaveBeenCalledWith(expect.anything(), { fast: true });
    expect(clients.crossref).toHaveBeenCalledWith(expect.anything(), "me@x.jp");
    await searchAllDatabases(ref, { ciniiAppId: " id ", crossrefMailto: "" });
    expect(clients.cinii).toHaveBeenCalledWith(expect.anything(), " id ");
  });

  it("labels each hit with its source and orders by score, then completeness, then source order", async () => {
    answer({
      cinii: async () => [hit({ title: "c", matchScore: 70 })],
      ndl: async () => [hit({ title: "n", matchScore: 80 }), hit({ title: "n2", matchScore: 70, year: "2020" })],
      crossref: async () => [hit({ title: "x", matchScore: 70 })],
    });
    const hits = await searchAllDatabases(entry({ title: "近代日本の宗教" }), { ciniiAppId: "id", crossrefMailto: "" });
    expect(hits.map((h) => [h.title, h.source])).toEqual([
      ["n", "国立国会図書館（CiNii連携）"],
      ["n2", "国立国会図書館（CiNii連携）"],
      ["c", "CiNii Research"],
      ["x", "Crossref"],
    ]);
  });

  it("drops repeats by DOI and, without a DOI, by title", async () => {
    answer({
      ndl: async () => [hit({ title: "同じ題", matchScore: 60 }), hit({ title: "別", doi: "10.1/B", matchScore: 61 })],
      jstage: async () => [hit({ title: "J", doi: "10.1/a", matchScore: 80 })],
      crossref: async () => [
        hit({ title: "C", doi: "10.1/a", matchScore: 80 }),
        hit({ title: "同じ題", doi: "10.1/c", matchScore: 90 }),
        hit({ title: "別", doi: "10.1/b", matchScore: 61 }),
      ],
    });
    const hits = await searchAllDatabases(entry({ title: "近代日本の宗教" }), noSettings);
    expect(hits.map((h) => `${h.title}|${h.doi}|${h.source}`)).toEqual([
      "同じ題|10.1/c|Crossref",
      "J|10.1/a|J-STAGE",
      "別|10.1/B|国立国会図書館（CiNii連携）",
      "別|10.1/b|Crossref",
    ]);
  });

  it("keeps the best twelve of more", async () => {
    answer({ crossref: async () => Array.from({ length: 21 }, (_, i) => hit({ title: `t${i}`, matchScore: 60 + i })) });
    const hits = await searchAllDatabases(entry({ title: "近代日本の宗教" }), noSettings);
    expect(hits.map((h) => h.matchScore)).toEqual([80, 79, 78, 77, 76, 75, 74, 73, 72, 71, 70, 69]);
  });

  it("searches the next variant only while no strong hit has come", async () => {
    const ref = entry({
      title: "近代日本の宗教",
      doi: "10.1/x",
      candidates: { title: [{ value: "宗教と国家", source: "pdf", confidence: "low" }] },
    });
    answer({ crossref: async () => [hit({ ...strong, matchScore: 89 })] });
    await searchAllDatabases(ref, noSettings);
    expect(clients.crossref.mock.calls.map(([searched]) => [searched.title, searched.doi])).toEqual([
      ["近代日本の宗教", "10.1/x"],
      ["宗教と国家", "10.1/x"],
    ]);
    clients.crossref.mockClear();
    answer({ crossref: async () => [strong] });
    await searchAllDatabases(ref, noSettings);
    expect(clients.crossref).toHaveBeenCalledTimes(1);
  });

  it("retries a failed source once after 500 ms and uses its second answer", async () => {
    vi.useFakeTimers();
    let attempts = 0;
    answer({ jstage: async () => (++attempts === 1 ? down() : [strong]) });
    const search = searchAllDatabases(entry({ title: "近代日本の宗教" }), noSettings);
    await vi.advanceTimersByTimeAsync(499);
    expect(attempts).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    const hits = await search;
    expect(attempts).toBe(2);
    expect(hits.map((h) => h.source)).toEqual(["J-STAGE"]);
  });

  it("leaves out a source that fails twice and uses the others", async () => {
    vi.useFakeTimers();
    answer({ jstage: down, crossref: async () => [strong] });
    const search = searchAllDatabases(entry({ title: "近代日本の宗教" }), noSettings);
    await vi.advanceTimersByTimeAsync(500);
    expect((await search).map((h) => h.source)).toEqual(["Crossref"]);
    expect(clients.jstage).toHaveBeenCalledTimes(2);
  });

  it("does not retry when told not to", async () => {
    answer({ jstage: down });
    await searchAllDatabases(entry({ title: "近代日本の宗教" }), noSettings, { retryFailed: false });
    expect(clients.jstage).toHaveBeenCalledTimes(1);
  });

  it("fails only when no source answered for any variant", async () => {
    answer({ ndl: down, jstage: down, crossref: down });
    const ref = entry({ title: "近代日本の宗教", candidates: { title: [{ value: "宗教と国家", source: "pdf", confidence: "low" }] } });
    await expect(searchAllDatabases(ref, noSettings, { retryFailed: false })).rejects.toThrow(noSourceAnsweredMessage);
    expect(clients.ndl).toHaveBeenCalledTimes(2);

    let calls = 0;
    answer({ ndl: async () => (++calls === 2 ? [] : down()), jstage: down, crossref: down });
    await expect(searchAllDatabases(ref, noSettings, { retryFailed: false })).resolves.toEqual([]);
  });
});

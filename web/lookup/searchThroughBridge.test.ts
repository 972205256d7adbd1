// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ApiResponse } from "../store/types";
import { author, entry } from "./fixtures/entries";
import { fixtureText } from "./fixtures/fakeApi";
import { searchAllDatabases } from "./search";

/** Installs a host bridge whose proxy answers by route prefix; unlisted routes answer 404. */
function bridge(routes: Record<string, ApiResponse | Error>): string[] {
  const paths: string[] = [];
  window.__SORVANE_BRIDGE__ = {
    invoke: vi.fn(async (command: string, args: Record<string, unknown>) => {
      expect(command).toBe("api_get");
      const path = String(args.path);
      paths.push(path);
      const prefix = Object.keys(routes).find((key) => path.startsWith(key));
      const answer = prefix ? routes[prefix] : { status: 404, contentType: "text/plain; charset=utf-8", body: "unknown API route" };
      if (answer instanceof Error) throw answer;
      return answer;
    }),
  };
  return paths;
}

const okJson = (body: string): ApiResponse => ({ status: 200, contentType: "application/json", body });
const okXml = (body: string): ApiResponse => ({ status: 200, contentType: "application/xml", body });
const ref = entry({ title: "近代日本の宗教政策", authors: [author("山田 太郎", "山田", "太郎")], year: "2020" });
const settings = { ciniiAppId: "id", crossrefMailto: "" };
const once = { retryFailed: false, maxTitleVariants: 1 };

afterEach(() => {
  delete window.__SORVANE_BRIDGE__;
});

describe("searchAllDatabases through the host bridge", () => {
  it("merges the real answers of all four catalogues", async () => {
    const paths = bridge({
      "/api/cinii?": okJson(fixtureText("cinii-articles.json")),
      "/api/ndl?": okXml(fixtureText("ndl-opensearch.xml")),
      "/api/jstage?": okXml(fixtureText("jstage-search.xml")),
      "/api/crossref?": okJson(fixtureText("crossref-works.json")),
    });
    const hits = await searchAllDatabases(ref, settings, once);
    expect(paths.map((path) => path.slice(0, path.indexOf("?")))).toEqual(["/api/cinii", "/api/ndl", "/api/jstage", "/api/crossref"]);
    expect(new Set(hits.map((hit) => hit.source))).toEqual(new Set(["CiNii Research", "国立国会図書館（CiNii連携）", "J-STAGE"]));
    expect(hits[0]).toMatchObject({ title: "近代日本の宗教政策", matchScore: 100 });
    expect(hits.every((hit, i) => i === 0 || hits[i - 1].matchScore >= hit.matchScore)).toBe(true);
  });

  it.each([
    { name: "a proxy failure status", answer: { status: 502, contentType: "text/plain; charset=utf-8", body: "timed out" } },
    { name: "a status that cannot carry a body", answer: { status: 204, contentType: "", body: "" } },
    { name: "a bridge that rejects", answer: new Error("bridge closed") },
    { name: "an HTML page instead of XML", answer: okXml("<html><body><p>maintenance<br></body></html>") },
    { name: "JSON where XML is expected", answer: okJson('{"items": []}') },
  ])("leaves out a catalogue answering with $name and keeps the others", async ({ answer }) => {
    bridge({
      "/api/cinii?": answer,
      "/api/ndl?": answer,
      "/api/jstage?": okXml(fixtureText("jstage-search.xml")),
      "/api/crossref?": answer,
    });
    const hits = await searchAllDatabases(ref, settings, once);
    expect(hits.length).toBeGreaterThan(0);
    expect(hits.every((hit) => hit.source === "J-STAGE")).toBe(true);
  });
});

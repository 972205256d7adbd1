import { describe, expect, it } from "vitest";
import { buildCsvExport, buildJsonExport } from "./exports";
import { blobText, sampleReference } from "./testing/fixtures";

const csvHeader =
  '"タイトル","著者","発行年","掲載誌","巻","号","掲載ページ","DOI","出版社","URL","タグ","メモ"';

describe("CSV export", () => {
  it("quotes every cell, doubles quotes, keeps line breaks and joins authors and tags", async () => {
    const ref = sampleReference({
      title: 'A "quoted" title',
      authors: [
        { familyName: "山田", givenName: "花子", displayName: "山田 花子" },
        { familyName: "Smith", givenName: "J.", displayName: "Smith, J." },
      ],
      tags: ["a", "b"],
      memo: '第1行 "引用"\n第2行',
      url: "https://example.org/x?a=1,2",
    });
    const second = sampleReference({ id: "ref-2", title: "二件目", authors: [], doi: "", tags: [] });
    const blob = buildCsvExport([ref, second]);

    expect(blob.type).toBe("text/csv;charset=utf-8");
    expect(await blobText(blob)).toBe(
      "\uFEFF" +
        csvHeader +
        "\r\n" +
        '"A ""quoted"" title","山田 花子・Smith, J.","2021","史学雑誌","130","4","1-25","10.1234/abc","史学会",' +
        '"https://example.org/x?a=1,2","a / b","第1行 ""引用""\n第2行"' +
        "\r\n" +
        '"二件目","","2021","史学雑誌","130","4","1-25","","史学会","","",""',
    );
  });

  it("starts with the UTF-8 byte-order mark and is the header alone for an empty library", async () => {
    const bytes = new Uint8Array(await buildCsvExport([]).arrayBuffer());
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(await blobText(buildCsvExport([]))).toBe("\uFEFF" + csvHeader);
  });

  it("writes absent values as empty cells", async () => {
    const partial = { ...sampleReference(), publisher: undefined, tags: undefined } as never;
    const line = (await blobText(buildCsvExport([partial]))).split("\r\n")[1];
    expect(line.split(",")[8]).toBe('""');
    expect(line.split(",")[10]).toBe('""');
  });
});

describe("JSON export", () => {
  it("is an empty JSON list for an empty library", async () => {
    const blob = buildJsonExport([]);
    expect(blob.type).toBe("application/json;charset=utf-8");
    expect(await blobText(blob)).toBe("[]");
  });

  it("indents by two spaces with LF, keeps non-ASCII as is and ends without a line end", async () => {
    const ref = sampleReference({ tags: ["近世"], candidates: {} });
    const text = await blobText(buildJsonExport([ref]));
    expect(text.startsWith('[\n  {\n    "id": "ref-1",\n    "title": "近世大坂の町人社会",\n')).toBe(true);
    expect(text).toContain('\n    "tags": [\n      "近世"\n    ],\n');
    expect(text).toContain('"displayName": "山田 花子"');
    expect(text).not.toMatch(/\r|\\u/);
    expect(text.endsWith("\n  }\n]")).toBe(true);
    expect(JSON.parse(text)).toEqual([ref]);
  });
});

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { LookupHit, Reference } from "../../store/types";
import { hit as catalogueHit } from "../../lookup/fixtures/entries";
import { DetailHarness } from "../testing/DetailHarness";
import { author, entry } from "../testing/fixtures";

afterEach(cleanup);

function hit(fields: Partial<LookupHit>): LookupHit {
  return catalogueHit({ matchScore: 80, source: "Crossref", ...fields });
}

function operations() {
  return {
    back: vi.fn(),
    copy: vi.fn(),
    databaseSearch: vi.fn(),
    lookup: vi.fn(),
    openPdf: vi.fn(),
    runOcr: vi.fn(),
    adoptAll: vi.fn(),
  };
}

function setup(initial: Reference, hits: LookupHit[] = []) {
  const ops = operations();
  let latest = initial;
  const view = render(<DetailHarness initial={initial} hits={hits} operations={ops} onEntry={(r) => (latest = r)} />);
  const rerenderHits = (next: LookupHit[]) =>
    view.rerender(<DetailHarness initial={initial} hits={next} operations={ops} onEntry={(r) => (latest = r)} />);
  return { ops, current: () => latest, rerenderHits };
}

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const compareRow = (label: string) =>
  [...document.querySelectorAll(".compareRow")].find((row) => row.firstElementChild?.textContent === label) as HTMLElement;

describe("ReferenceDetail header and tabs", () => {
  it("hides PDF and OCR without a PDF name and names an untitled entry", () => {
    setup(entry({ title: "" }));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("書誌情報を確認");
    expect(screen.queryByRole("button", { name: "PDFを開く" })).toBeNull();
    expect(screen.queryByRole("button", { name: "OCR実行" })).toBeNull();
  });

  it("offers PDF and OCR for an entry with a PDF", () => {
    const { ops } = setup(entry({ title: "題", pdfName: "a.pdf" }));
    expect(screen.getByText("a.pdf")).toBeTruthy();
    fireEvent.click(button("PDFを開く"));
    fireEvent.click(button("OCR実行"));
    expect(ops.openPdf).toHaveBeenCalledOnce();
    expect(ops.runOcr).toHaveBeenCalledOnce();
  });

  it("toggles only the status", () => {
    const { current } = setup(entry({ reconciliationStatus: "candidate", reconciliationSource: "J-STAGE" }));
    fireEvent.click(button("確認済みにする"));
    expect(current().status).toBe("confirmed");
    expect(current().reconciliationStatus).toBe("candidate");
    expect(current().reconciliationSource).toBe("J-STAGE");
    fireEvent.click(button("未確認に戻す"));
    expect(current().status).toBe("unconfirmed");
  });

  it("looks up through the tab only without hits, and always through the two search buttons", () => {
    const { ops, rerenderHits } = setup(entry({ title: "題" }));
    fireEvent.click(button("検索候補を選ぶ"));
    expect(ops.databaseSearch).toHaveBeenCalledTimes(1);
    expect(ops.databaseSearch).toHaveBeenLastCalledWith();
    rerenderHits(Array.from({ length: 12 }, (_, i) => hit({ title: `候補${i}` })));
    fireEvent.click(button("書誌情報"));
    fireEvent.click(button("検索候補を選ぶ（12）"));
    expect(ops.databaseSearch).toHaveBeenCalledTimes(1);
    fireEvent.click(button("文献DBで照合・自動入力"));
    fireEvent.click(button("書誌情報"));
    fireEvent.click(button("検索結果を確認"));
    expect(ops.databaseSearch).toHaveBeenCalledTimes(3);
    expect(screen.getByRole("heading", { name: "候補を比較" })).toBeTruthy();
  });
});

describe("info tab", () => {
  it("marks OCR values and shows evidence except for the title", () => {
    setup(
      entry({
        candidates: {
          title: [{ value: "題", source: "ocr", confidence: "low", evidence: "一行目" }],
          year: [
            { value: "2020", source: "pdf", confidence: "high", evidence: "2020年発行" },
            { value: "2021", source: "ocr", confidence: "low" },
          ],
        },
      }),
    );
    const label = (text: string) => screen.getByText(text).closest("label") as HTMLElement;
    expect(within(label("論文タイトル")).queryByText("OCR")).toBeTruthy();
    expect(within(label("論文タイトル")).queryByText(/根拠/)).toBeNull();
    expect(within(label("発行年")).queryByText("OCR")).toBeTruthy();
    expect(within(label("発行年")).getByText("根拠: 2020年発行")).toBeTruthy();
    expect(within(label("雑誌名")).queryByText("OCR")).toBeNull();
  });

  it("keeps a trailing separator while typing authors and stores the parsed list", () => {
    const { current } = setup(entry({ authors: [author("山田 太郎")] }));
    const input = within(screen.getByText("著者名").closest("label") as HTMLElement).getByRole("textbox") as HTMLInputElement;
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "山田 太郎・" } });
    expect(input.value).toBe("山田 太郎・");
    fireEvent.change(input, { target: { value: "山田 太郎・佐藤 花子" } });
    expect(current().authors.map((a) => a.familyName)).toEqual(["山田太郎", "佐藤花子"]);
    fireEvent.blur(input);
    expect(input.value).toBe("山田 太郎・佐藤 花子");
  });

  it("writes fields untrimmed and copies with the page citation printing 1-2", () => {
    const { current, ops } = setup(entry({ authors: [author("山田")], year: "2020" }));
    const input = within(screen.getByText("巻").closest("label") as HTMLElement).getByRole("textbox");
    fireEvent.change(input, { target: { value: " 12 " } });
    expect(current().volume).toBe(" 12 ");
    expect(current().updatedAt).toBe("edited");
    fireEvent.click(button("頁付き文中引用"));
    expect(ops.copy).toHaveBeenCalledWith(expect.stringContaining("1-2"), "頁付き文中引用をコピーしました");
  });
});

describe("compare tab", () => {
  const hits = [
    hit({ title: "候補A", authors: [author("甲")], year: "2001", source: "CiNii Research", matchScore: 92, matchReasons: ["タイトル完全一致", "著者一致"] }),
    hit({ title: "", year: "2002", source: "J-STAGE" }),
  ];

  function openCompare(reference: Reference, list = hits) {
    const result = setup(reference, list);
    fireEvent.click(button(/^検索候補を選ぶ/));
    return result;
  }

  it("labels the search button by scheme in any case and ignores blank or composing Enter", () => {
    const { ops } = openCompare(entry({}));
    const input = screen.getByPlaceholderText("タイトル・検索語、またはCiNii等のURLを貼り付け");
    fireEvent.change(input, { target: { value: "   " } });
    expect(button("この語句で検索").disabled).toBe(true);
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.change(input, { target: { value: "HTTPS://CIR.NII.AC.JP/crid/1" } });
    expect(button("URLからこの文献を確定").disabled).toBe(false);
    fireEvent.keyDown(input, { key: "Enter", isComposing: true });
    expect(ops.lookup).not.toHaveBeenCalled();
    fireEvent.keyDown(input, { key: "Enter" });
    expect(ops.lookup).toHaveBeenCalledWith("HTTPS://CIR.NII.AC.JP/crid/1");
    expect((input as HTMLInputElement).value).toBe("HTTPS://CIR.NII.AC.JP/crid/1");
    fireEvent.change(input, { target: { value: "福祉 https://example.org" } });
    expect(button("この語句で検索")).toBeTruthy();
  });

  it("shows the strip and notice for the chosen hit and follows its position", () => {
    const { rerenderHits, ops } = openCompare(entry({}));
    const strip = document.querySelector(".candidateStrip") as HTMLElement;
    expect(within(strip).getAllByRole("button").map((b) => b.className)).toEqual(["active", ""]);
    expect(within(strip).getByText("タイトルなし")).toBeTruthy();
    expect(screen.getByText("タイトル完全一致 / 著者一致")).toBeTruthy();
    fireEvent.click(within(strip).getAllByRole("button")[1]);
    expect(compareRow("項目").textContent).toContain("J-STAGE");
    rerenderHits([hits[0]]);
    expect(document.querySelector(".matchNotice")).toBeNull();
    expect(compareRow("項目").textContent).toContain("外部候補");
    fireEvent.click(within(document.querySelector(".candidateStrip") as HTMLElement).getByRole("button"));
    fireEvent.click(button("この候補をすべて採用"));
    expect(ops.adoptAll).toHaveBeenCalledWith(hits[0]);
  });

  it("adopts extracted and external values and leaves empty cells disabled", () => {
    const { current } = openCompare(
      entry({
        authors: [author("旧")],
        candidates: { authors: [{ value: "山田 太郎、佐藤 花子", source: "pdf", confidence: "medium" }] },
        accessedAt: "2024-01-01",
      }),
    );
    const authorsRow = compareRow("著者名");
    const [extracted, external] = within(authorsRow).getAllByRole("button", { name: "採用" });
    fireEvent.click(extracted);
    expect(current().authors).toEqual([
      { familyName: "山田太郎", givenName: "", displayName: "山田 太郎" },
      { familyName: "佐藤花子", givenName: "", displayName: "佐藤 花子" },
    ]);
    fireEvent.click(external);
    expect(current().authors).toBe(hits[0].authors);
    fireEvent.click(within(compareRow("発行年")).getAllByRole("button", { name: "採用" })[1]);
    expect(current().year).toBe("2001");
    const accessed = compareRow("閲覧日");
    expect(within(accessed).getAllByText("—")).toHaveLength(2);
    for (const cellButton of within(accessed).getAllByRole("button")) expect((cellButton as HTMLButtonElement).disabled).toBe(true);
    expect(within(accessed).getAllByRole("button", { name: "空欄をコピー" })).toHaveLength(2);
  });

  it("links to both catalogues with the phrase as one URI component", () => {
    openCompare(entry({ title: "福祉 & 家族", authors: [author("山田 太郎")] }));
    const links = screen.getAllByRole("link") as HTMLAnchorElement[];
    expect(links.map((link) => link.href)).toEqual([
      "https://cir.nii.ac.jp/all?q=%E7%A6%8F%E7%A5%89%20%26%20%E5%AE%B6%E6%97%8F%20%E5%B1%B1%E7%94%B0%20%E5%A4%AA%E9%83%8E",
      "https://scholar.google.com/scholar?q=%E7%A6%8F%E7%A5%89%20%26%20%E5%AE%B6%E6%97%8F%20%E5%B1%B1%E7%94%B0%20%E5%A4%AA%E9%83%8E",
    ]);
    expect(links.every((link) => link.target === "_blank" && link.rel === "noreferrer")).toBe(true);
  });
});

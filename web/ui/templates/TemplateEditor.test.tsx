// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CitationTemplate, Reference } from "../../store/types";
import { author, entry, templates as defaultTemplates } from "../testing/fixtures";
import { TemplateEditor } from "./TemplateEditor";
import type { TemplateMode } from "./templateRules";

afterEach(cleanup);

function template(id: string, kind: CitationTemplate["kind"], fields: Partial<CitationTemplate> = {}): CitationTemplate {
  return { id, name: id, kind, body: `[著者名]${id}`, ...fields };
}

/** Holds the template list as the root does, so every change is seen by the next render. */
function Harness(props: { initial: CitationTemplate[]; mode: TemplateMode; refs?: Reference[]; copy?: () => void; onList: (list: CitationTemplate[]) => void }) {
  const [list, setList] = useState(props.initial);
  return (
    <TemplateEditor
      templates={list}
      setTemplates={(next) => {
        props.onList(next);
        setList(next);
      }}
      refs={props.refs ?? []}
      copy={props.copy ?? (() => {})}
      mode={props.mode}
    />
  );
}

function renderEditor(initial: CitationTemplate[], mode: TemplateMode = "bibliography", extra: { refs?: Reference[]; copy?: () => void } = {}) {
  let latest = initial;
  const onList = (list: CitationTemplate[]) => (latest = list);
  const view = render(<Harness initial={initial} mode={mode} onList={onList} {...extra} />);
  return {
    list: () => latest,
    switchMode: (next: TemplateMode) => view.rerender(<Harness initial={initial} mode={next} onList={onList} {...extra} />),
  };
}

const nameField = () => screen.getByLabelText("テンプレート名") as HTMLInputElement;
const bodyField = () => screen.getByLabelText("テンプレート文字列") as HTMLTextAreaElement;
const listButtons = () => within(document.querySelector(".templateList") as HTMLElement).getAllByRole("button");
const pick = (name: string) =>
  fireEvent.click(listButtons().find((button) => button.querySelector("b")?.textContent === name)!);
const activeName = () => document.querySelector(".templateList button.active b")?.textContent;

describe("which template is chosen", () => {
  it("opens on the template in use and, for citations, on the first in-text template of either kind", () => {
    const list = [
      template("b1", "bibliography"),
      template("b2", "bibliography", { isDefault: true }),
      template("page", "citationPage"),
      template("plain", "citation", { isDefault: true }),
    ];
    const editor = renderEditor(list);
    expect(activeName()).toBe("b2");
    expect(nameField().value).toBe("b2");
    expect(listButtons().map((button) => button.querySelector("b")?.textContent)).toEqual(["b1", "b2"]);

    editor.switchMode("citation");
    expect(activeName()).toBe("page");
    expect(listButtons().map((button) => button.querySelector("small")?.textContent)).toEqual(["頁付き文中引用", "頁なし文中引用"]);
    expect(within(listButtons()[1]).getByText("既定")).toBeTruthy();
  });

  it("chooses the first shown template after the chosen one is deleted", () => {
    const editor = renderEditor([template("b1", "bibliography"), template("b2", "bibliography", { isDefault: true })]);
    fireEvent.click(screen.getByRole("button", { name: "削除" }));
    expect(editor.list().map((item) => item.id)).toEqual(["b1"]);
    expect(editor.list().some((item) => item.isDefault)).toBe(false);
    expect(activeName()).toBe("b1");
  });
});

describe("deleting", () => {
  it("counts the chosen template's own kind, not the mode", () => {
    renderEditor(
      [template("b", "bibliography"), template("plain", "citation"), template("p1", "citationPage"), template("p2", "citationPage")],
      "citation",
    );
    pick("plain");
    const remove = screen.getByRole("button", { name: "削除" }) as HTMLButtonElement;
    expect(remove.disabled).toBe(true);
    expect(remove.title).toBe("最後の頁なし文中引用は削除できません");

    pick("p1");
    expect(remove.disabled).toBe(false);
    expect(remove.title).toBe("この書式を削除");
  });

  it("keeps the last reference-list template", () => {
    renderEditor([template("only", "bibliography", { isDefault: true }), template("c", "citation")]);
    const remove = screen.getByRole("button", { name: "削除" }) as HTMLButtonElement;
    expect(remove.disabled).toBe(true);
    expect(remove.title).toBe("最後の文献リスト書式は削除できません");
  });
});

describe("adding and duplicating", () => {
  it("appends a new template of the button's kind and chooses it", () => {
    const editor = renderEditor(defaultTemplates(), "citation");
    fireEvent.click(screen.getByRole("button", { name: "＋ 頁付きを追加" }));
    const added = editor.list().at(-1)!;
    expect(added).toEqual({
      id: expect.stringMatching(/^[0-9a-f-]{36}$/),
      name: "新しい頁付き文中引用",
      kind: "citationPage",
      body: "（[著者姓] [発行年]：[仮ページ]）",
    });
    expect(nameField().value).toBe("新しい頁付き文中引用");
    fireEvent.click(screen.getByRole("button", { name: "＋ 頁なしを追加" }));
    expect(editor.list().at(-1)).toMatchObject({ name: "新しい頁なし文中引用", kind: "citation", body: "（[著者姓] [発行年]）" });
  });

  it("puts a duplicate of the template in use at the end, not in use, and keeps the original chosen", () => {
    const editor = renderEditor(defaultTemplates());
    fireEvent.click(screen.getByRole("button", { name: "複製" }));
    const copy = editor.list().at(-1)!;
    expect(copy).toMatchObject({ name: "日本語文献・一般 のコピー", kind: "bibliography", isDefault: false });
    expect(copy.id).not.toBe("jp");
    expect(copy.body).toBe(editor.list()[0].body);
    expect(activeName()).toBe("日本語文献・一般");
  });

  it("stores an empty name and an empty text as typed", () => {
    const editor = renderEditor(defaultTemplates());
    fireEvent.change(nameField(), { target: { value: "" } });
    fireEvent.change(bodyField(), { target: { value: "" } });
    expect(editor.list()[0]).toMatchObject({ id: "jp", name: "", body: "" });
    expect(editor.list().slice(1)).toEqual(defaultTemplates().slice(1));
  });
});

describe("the default button", () => {
  it("allows at most two marked in-text templates and lets the marked ones be cleared", () => {
    const editor = renderEditor(
      [template("b", "bibliography"), template("c1", "citation", { isDefault: true }), template("p1", "citationPage", { isDefault: true }), template("p2", "citationPage")],
      "citation",
    );
    pick("p2");
    const third = screen.getByRole("button", { name: "規定は最大2個です" }) as HTMLButtonElement;
    expect(third.disabled).toBe(true);

    pick("c1");
    fireEvent.click(screen.getByRole("button", { name: "規定から外す" }));
    expect(editor.list().find((item) => item.id === "c1")?.isDefault).toBe(false);

    pick("p2");
    fireEvent.click(screen.getByRole("button", { name: "規定に設定する" }));
    expect(editor.list().filter((item) => item.isDefault).map((item) => item.id)).toEqual(["p1", "p2"]);
  });

  it("makes one reference-list template the one in use and clears the others", () => {
    const editor = renderEditor(defaultTemplates());
    expect(screen.getByRole("button", { name: "現在の既定書式" })).toBeTruthy();
    pick("APA 第7版");
    fireEvent.click(screen.getByRole("button", { name: "この書式を使用" }));
    const marked = editor.list().filter((item) => item.kind === "bibliography" && item.isDefault);
    expect(marked.map((item) => item.id)).toEqual(["apa"]);
    expect(editor.list().find((item) => item.id === "cite")?.isDefault).toBe(true);
    expect(screen.getByRole("button", { name: "現在の既定書式" })).toBeTruthy();
  });
});

describe("the live preview", () => {
  it("renders the first entry, with page 42 for a page citation, and copies what it shows", () => {
    const copy = vi.fn();
    const refs = [entry({ authors: [author("山田 花子")], year: "2021", title: "近世" }), entry({ title: "二件目" })];
    renderEditor(defaultTemplates(), "citation", { refs, copy });
    pick("頁付き文中引用");
    const preview = document.querySelector(".livePreview") as HTMLElement;
    expect(within(preview).getByText("文中引用のプレビュー")).toBeTruthy();
    expect(preview.querySelector("p")?.textContent).toBe("（山田 2021：42）");
    fireEvent.click(within(preview).getByRole("button", { name: "プレビューをコピー" }));
    expect(copy).toHaveBeenCalledWith("（山田 2021：42）", "コピーしました");
  });

  it("leaves only the template's fixed text for an empty library", () => {
    renderEditor([template("b", "bibliography", { body: "文献: [著者名]「[論文タイトル]」第[巻]巻" })]);
    const preview = document.querySelector(".livePreview") as HTMLElement;
    expect(within(preview).getByText("1文献分の書式プレビュー")).toBeTruthy();
    expect(preview.querySelector("p")?.textContent).toBe("文献:");
  });
});

describe("inserting placeholders", () => {
  it("goes at the end before the text is touched, then replaces a selection and follows the caret", async () => {
    const editor = renderEditor([template("b", "bibliography", { body: "ABCDEF" })]);
    const insert = (name: string) => fireEvent.click(screen.getByRole("button", { name: `＋ ${name}` }));
    insert("発行年");
    expect(editor.list()[0].body).toBe("ABCDEF[発行年]");

    bodyField().setSelectionRange(1, 3);
    fireEvent.select(bodyField());
    insert("巻");
    expect(editor.list()[0].body).toBe("A[巻]DEF[発行年]");
    insert("号");
    expect(editor.list()[0].body).toBe("A[巻][号]DEF[発行年]");

    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(document.activeElement).toBe(bodyField());
    expect([bodyField().selectionStart, bodyField().selectionEnd]).toEqual([7, 7]);
  });

  it("offers the twelve placeholders in order and none for the page", () => {
    renderEditor(defaultTemplates());
    const tokens = within(document.querySelector(".tokens") as HTMLElement).getAllByRole("button");
    expect(tokens.map((button) => button.textContent)).toEqual(
      ["著者名", "著者姓", "発行年", "論文タイトル", "雑誌名", "巻", "号", "掲載ページ", "DOI", "出版社", "URL", "閲覧日"].map((name) => `＋ ${name}`),
    );
  });

  it("starts at the end of a newly chosen template", () => {
    const editor = renderEditor([template("b1", "bibliography", { body: "12345" }), template("b2", "bibliography", { body: "xy" })]);
    bodyField().setSelectionRange(0, 0);
    fireEvent.select(bodyField());
    pick("b2");
    fireEvent.click(screen.getByRole("button", { name: "＋ DOI" }));
    expect(editor.list()[1].body).toBe("xy[DOI]");
  });
});

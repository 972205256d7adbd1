// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { BusyOverlay } from "./BusyOverlay";

afterEach(cleanup);

describe("BusyOverlay", () => {
  it.each([
    ["一括照合しています", "PDF本体は送信せず、検索語だけを文献DBへ送ります"],
    ["文献データベースを横断検索しています", "PDF本体は送信せず、検索語だけを文献DBへ送ります"],
    ["PDFを解析しています", "この処理はPC内で行われます"],
  ])("%s → %s", (text, hint) => {
    render(<BusyOverlay text={text} />);
    expect(screen.getByText(text).tagName).toBe("B");
    expect(screen.getByText(hint).tagName).toBe("SMALL");
  });
});

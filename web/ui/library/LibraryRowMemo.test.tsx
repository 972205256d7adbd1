// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { author, entry } from "../testing/fixtures";
import { LibraryHarness, libraryOperations } from "../testing/LibraryHarness";

// Every rendered row formats its in-text citations, so the formatter's calls count row renders.
const rendered = vi.hoisted(() => ({ ids: [] as string[] }));
vi.mock("../../citation/render", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../citation/render")>();
  return {
    ...actual,
    renderCitation: (...args: Parameters<typeof actual.renderCitation>) => {
      rendered.ids.push(args[1].id);
      return actual.renderCitation(...args);
    },
  };
});

afterEach(cleanup);

describe("library rows", () => {
  it("re-render only the row whose memo was typed in", () => {
    const references = ["a", "b", "c"].map((id) => entry({ id, title: `題${id}`, authors: [author("山田")] }));
    render(<LibraryHarness initial={references} operations={libraryOperations()} />);
    expect(new Set(rendered.ids)).toEqual(new Set(["a", "b", "c"]));
    rendered.ids.length = 0;
    fireEvent.change(screen.getByLabelText("題bのメモ"), { target: { value: "メ" } });
    expect(new Set(rendered.ids)).toEqual(new Set(["b"]));
  });
});

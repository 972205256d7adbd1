// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TagEditor } from "./TagEditor";

afterEach(cleanup);

function setup(tags: string[]) {
  const onCommit = vi.fn();
  render(<TagEditor tags={tags} onCommit={onCommit} />);
  return { onCommit, input: screen.getByPlaceholderText("タグを入力") as HTMLInputElement };
}

describe("TagEditor", () => {
  it("commits typed pieces after the current tags on Enter, each once", () => {
    const { onCommit, input } = setup(["福祉", "家族"]);
    fireEvent.change(input, { target: { value: "子ども、家族; 福祉/家族\t" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onCommit).toHaveBeenCalledWith(["福祉", "家族", "子ども", "福祉/家族"]);
    expect(input.value).toBe("");
  });

  it("keeps separators-only text in the input and commits nothing", () => {
    const { onCommit, input } = setup([]);
    fireEvent.change(input, { target: { value: " 、 ;" } });
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.blur(input);
    expect(onCommit).not.toHaveBeenCalled();
    expect(input.value).toBe(" 、 ;");
  });

  it.each([
    ["while composing", { key: "Enter", isComposing: true }],
    ["on the key that ends a conversion", { key: "Enter", keyCode: 229 }],
  ])("does not commit on Enter %s", (_label, init) => {
    const { onCommit, input } = setup([]);
    fireEvent.change(input, { target: { value: "ふくし" } });
    fireEvent.keyDown(input, init);
    expect(onCommit).not.toHaveBeenCalled();
    expect(input.value).toBe("ふくし");
  });

  it("commits when the input loses focus", () => {
    const { onCommit, input } = setup(["a"]);
    fireEvent.change(input, { target: { value: "b" } });
    fireEvent.blur(input);
    expect(onCommit).toHaveBeenCalledWith(["a", "b"]);
  });

  it("starts empty once it shows another owner's tags, and commits for that owner", () => {
    const onCommit = vi.fn();
    const { rerender } = render(<TagEditor tags={["a"]} owner="first" onCommit={onCommit} />);
    const input = screen.getByPlaceholderText("タグを入力") as HTMLInputElement;
    fireEvent.change(input, { target: { value: " 、" } });
    rerender(<TagEditor tags={["b"]} owner="second" onCommit={onCommit} />);
    expect(input.value).toBe("");
    fireEvent.change(input, { target: { value: "c" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onCommit).toHaveBeenCalledWith(["b", "c"]);
  });

  it("removes every occurrence of a chip's tag, comparing exact texts", () => {
    const { onCommit } = setup(["a", "A", "a", "ａ"]);
    expect(screen.getAllByRole("button", { name: "タグ「a」を削除" })).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "タグ「a」を削除" }));
    expect(onCommit).toHaveBeenCalledWith(["A", "ａ"]);
  });
});
